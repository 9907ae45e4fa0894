#include "common/SystemText.h"
#include "platform/FileChecks.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

using namespace tarnwick::common;

namespace tarnwick::platform {

bool IsOrdinaryFileItself(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && !info.isJunction();
}

// Windows has no pipes under ordinary names in a folder: opening cannot wait.
bool OpensForReading(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString WhyNotWritable(const QString& path) {
    return QFileInfo(path).isWritable() ? QString() : SystemText(EACCES);
}

} // namespace tarnwick::platform
