/*
 * Recycles a file through Qt, giving empty text on success and Qt's error text otherwise.
 */
#include "common/Trash.h"

#include <QFile>

namespace tarnwick::common {

QString MoveToTrash(const QString& path) {
    QFile file(path);
    return file.moveToTrash() ? QString() : file.errorString();
}

} // namespace tarnwick::common
