/*
 * Looks up the errno text with strerror, decoded in the locale's encoding.
 */
#include "common/SystemText.h"

#include <cstring>

namespace tarnwick::common {

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace tarnwick::common
