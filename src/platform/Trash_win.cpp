#include "common/Trash.h"

#include <QFile>

QString MoveToTrash(const QString& path) {
    QFile file(path);
    return file.moveToTrash() ? QString() : file.errorString();
}
