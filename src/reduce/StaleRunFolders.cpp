#include "reduce/StaleRunFolders.h"

#include "common/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool ProcessIsGone(qint64 pid) {
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    // EPERM means someone else's process holds the id: not gone.
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Hashed, because the machine id is not for others to read from a folder name.
QString MachineTag() {
    static const QString tag = [] {
        QByteArray id = QSysInfo::machineUniqueId();
        if (id.isEmpty())
            id = QSysInfo::machineHostName().toUtf8();
        return QString::fromLatin1(
            QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(8));
    }();
    return tag;
}

// Others can rename entries of a folder they may write to, unless its sticky bit keeps
// each entry to its owner.
bool EntriesCanBeSwappedByOthers(const QString& folder) {
    struct stat info {};
    if (stat(QFile::encodeName(folder).constData(), &info) != 0)
        return true;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
}
} // namespace

QString RunFolderPrefix(qint64 pid) {
    return QStringLiteral("tarnwick-run-%1-%2-").arg(MachineTag()).arg(pid);
}

QString RunFolderTemplate(const QString& folder) {
    return JoinNativePath(folder, RunFolderPrefix(QCoreApplication::applicationPid()) + "XXXXXX");
}

void RemoveStaleRunFolders(const QString& folder) {
    if (EntriesCanBeSwappedByOthers(folder))
        return;
    const QRegularExpression ours(
        QStringLiteral("^tarnwick-run-%1-([0-9]{1,10})-[A-Za-z0-9]{6}$").arg(MachineTag()));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        struct stat info {};
        // A run makes its folder owner-only; a folder someone made by hand rarely is.
        if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid() || (info.st_mode & 07777) != 0700)
            continue;
        if (ProcessIsGone(match.captured(1).toLongLong()))
            QDir(path).removeRecursively();
    }
}
