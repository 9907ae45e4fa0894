#include "common/SystemText.h"
#include "common/Trash.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::common {

// The freedesktop.org trash, written out rather than left to QFile::moveToTrash: where
// no trash folder can be made, Qt 6.4 puts the file into "files" below the current
// folder instead of failing, and a user's file must never land somewhere unknown.
namespace {
// A folder of the trash, made owner-only when missing; false when something else is
// there, or a link.
bool EnsureFolder(const QByteArray& path) {
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// A trash folder with its "files" and "info", or nothing.
QByteArray UsableTrash(const QByteArray& trash) {
    if (EnsureFolder(trash) && EnsureFolder(trash + "/files") && EnsureFolder(trash + "/info"))
        return trash;
    return {};
}

QByteArray HomeTrash() {
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (data.isEmpty() || data[0] != '/')
        data = qgetenv("HOME") + "/.local/share";
    QDir().mkpath(QFile::decodeName(data));
    return data + "/Trash";
}

// The top of the file system that holds `folder`: the last folder upwards on its device.
QByteArray TopOf(const QByteArray& folder, dev_t device) {
    QByteArray top = folder;
    while (top != "/") {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
        struct stat info {};
        if (stat(parent.constData(), &info) != 0 || info.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// The trash for a file on `device` in `folder`: the home trash for the home's own file
// system, otherwise the file system's own ($top/.Trash/$uid, or $top/.Trash-$uid), since
// moving a file to another file system would mean copying it.
QByteArray TrashFor(const QByteArray& folder, dev_t device, QString& why) {
    const QByteArray home = HomeTrash();
    struct stat homeInfo {};
    const qsizetype slash = home.lastIndexOf('/');
    if (stat(home.left(slash).constData(), &homeInfo) == 0 && homeInfo.st_dev == device) {
        if (QByteArray trash = UsableTrash(home); !trash.isEmpty())
            return trash;
        why = QStringLiteral("the trash \"%1\" cannot be used").arg(QFile::decodeName(home));
        return {};
    }
    const QByteArray top = TopOf(folder, device);
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(geteuid());
    struct stat shared {};
    if (lstat((base + "/.Trash").constData(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        if (QByteArray trash = UsableTrash(base + "/.Trash/" + uid); !trash.isEmpty())
            return trash;
    }
    if (QByteArray trash = UsableTrash(base + "/.Trash-" + uid); !trash.isEmpty())
        return trash;
    why =
        QStringLiteral("no trash can be made on the disk of \"%1\"").arg(QFile::decodeName(folder));
    return {};
}

QByteArray TrashInfo(const QString& path) {
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toUtf8() + "\n";
}
} // namespace

QString MoveToTrash(const QString& path) {
    const QFileInfo file(path);
    const QString absolute = file.absoluteFilePath();
    const QByteArray native = QFile::encodeName(absolute);
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    struct stat info {};
    if (lstat(native.constData(), &info) != 0)
        return SystemText(errno);
    QString why;
    const QByteArray trash = TrashFor(folder, info.st_dev, why);
    if (trash.isEmpty())
        return why;

    // The info file claims the name in the trash (O_EXCL); a name taken by an earlier
    // file of the same name gets a number.
    const QString stem = file.completeBaseName();
    const QString suffix = file.suffix().isEmpty() ? QString() : "." + file.suffix();
    for (int n = 1; n < 10000; ++n) {
        const QString name =
            n == 1 ? file.fileName() : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        const QByteArray infoPath = trash + "/info/" + QFile::encodeName(name) + ".trashinfo";
        const int fd =
            open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return SystemText(errno);
        const QByteArray text = TrashInfo(absolute);
        const bool written = write(fd, text.constData(), static_cast<size_t>(text.size())) ==
                             static_cast<ssize_t>(text.size());
        const int error = errno;
        if (close(fd) != 0 || !written) {
            unlink(infoPath.constData());
            return SystemText(written ? errno : error);
        }
        const QByteArray target = trash + "/files/" + QFile::encodeName(name);
#ifdef RENAME_NOREPLACE
        int moved =
            renameat2(AT_FDCWD, native.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS))
#else
        int moved = -1;
#endif
            moved = rename(native.constData(), target.constData());
        if (moved != 0) {
            const int failed = errno;
            unlink(infoPath.constData());
            if (failed == EEXIST)
                continue;
            return SystemText(failed);
        }
        return QString();
    }
    return SystemText(EEXIST);
}

} // namespace tarnwick::common
