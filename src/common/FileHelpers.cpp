#include "common/FileHelpers.h"

#include "common/ApplicationError.h"
#include "common/Quit.h"
#include "common/SystemText.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

namespace tarnwick::common {

bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void RemoveFile(const QString& path) {
    PumpEvents();
    if (path.isEmpty() || QFile::remove(path))
        return;
    // A read-only file refuses plain deletion on some platforms: lift the protection
    // and try once more, as a forced delete would.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner |
                                    QFileDevice::WriteUser);
    QFile::remove(path);
}

void WriteBytesToFile(const QByteArray& bytes, const QString& path) {
    QFile file(path);
    // NewOnly: this is only ever asked to create a file, and must never write through
    // something that appeared at the path in the meantime.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ApplicationError(file.errorString());
    // A file that did not get every byte is no use to anyone: it goes.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        QString reason = file.errorString();
        // A short write on a full disk leaves Qt with no system error to tell ("Unknown
        // error"); the disk itself tells.
        const QStorageInfo disk(QFileInfo(path).absolutePath());
        if (disk.isValid() && disk.bytesAvailable() < bytes.size())
            reason = SystemText(ENOSPC);
        file.close();
        file.remove();
        throw ApplicationError(reason);
    }
}

} // namespace tarnwick::common
