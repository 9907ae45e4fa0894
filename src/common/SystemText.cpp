#include "common/SystemText.h"

#include <cstring>

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
