/*
 * Both rules come twice with the same logic, once for Qt text and once for the file system's raw
 * bytes.
 */
#include "common/NameRules.h"

namespace tarnwick::common {

QString ReducedName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No dot means no extension to keep, so there is no result name.
    if (dot < 0)
        return {};
    return fileName.left(dot) + QLatin1String(kReducedMark) + fileName.mid(dot);
}

QByteArray ReducedName(const QByteArray& fileName) {
    const qsizetype dot = fileName.lastIndexOf('.');
    if (dot < 0)
        return {};
    return fileName.left(dot) + kReducedMark + fileName.mid(dot);
}

bool IsLockOrBackupName(QStringView fileName) {
    return fileName.startsWith(QLatin1Char('~'));
}

bool IsLockOrBackupName(const char* fileName) {
    // Reads only the first byte; an empty name has '\0' there and gives false.
    return fileName[0] == '~';
}

} // namespace tarnwick::common
