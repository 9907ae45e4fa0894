#include "common/LeftoverRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::common {

namespace {
// When the process started, on the system clock: its start in clock ticks after boot
// (/proc/PID/stat, the 22nd field) and the boot time (/proc/stat). Invalid where the
// system does not say.
QDateTime ProcessStart(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces and parentheses of its own.
    const qsizetype nameEnd = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (nameEnd < 0 || fields.size() < 20)
        return {};
    bool ok = false;
    const qulonglong ticks = fields[19].toULongLong(&ok);
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return {};
    QFile system(QStringLiteral("/proc/stat"));
    if (!system.open(QIODevice::ReadOnly))
        return {};
    // Read whole: the system gives its files here no size, so a reader cannot look ahead.
    for (const QByteArray& entry : system.readAll().split('\n')) {
        if (!entry.startsWith("btime "))
            continue;
        const qint64 boot = entry.mid(6).trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        return QDateTime::fromMSecsSinceEpoch(
            boot * 1000 + static_cast<qint64>(ticks * 1000 / static_cast<qulonglong>(perSecond)));
    }
    return {};
}
} // namespace

bool ProcessIsGone(qint64 pid, const QDateTime& lastWritten) {
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    // EPERM means someone else's process holds the id: not gone.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    // The boot time is told in whole seconds: a start within two of the leftover's time
    // may still be its maker's.
    const QDateTime started = lastWritten.isValid() ? ProcessStart(pid) : QDateTime();
    return started.isValid() && started > lastWritten.addSecs(2);
}

bool EntriesCanBeSwappedByOthers(const QString& folder) {
    struct stat info {};
    if (stat(QFile::encodeName(folder).constData(), &info) != 0)
        return true;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
}

bool IsOwnOrdinaryFile(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == geteuid();
}

bool IsOwnPrivateFolder(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 07777) == 0700;
}

} // namespace tarnwick::common
