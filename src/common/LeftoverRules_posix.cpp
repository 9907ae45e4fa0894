/*
 * Answers, on POSIX, whether a process id is free and whether others may rename a folder's
 * entries.
 */
#include "common/LeftoverRules.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace tarnwick::common {

bool ProcessIsGone(qint64 pid) {
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    // EPERM means someone else's process holds the id: not gone.
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool EntriesCanBeSwappedByOthers(const QString& folder) {
    struct stat info {};
    // A folder that cannot be examined counts as open to others, so nothing is removed from it.
    if (stat(QFile::encodeName(folder).constData(), &info) != 0)
        return true;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
}

} // namespace tarnwick::common
