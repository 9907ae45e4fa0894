#include "reduce/StaleRunFolders.h"

#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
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
} // namespace

QString RunFolderTemplate(const QString& folder) {
    return JoinNativePath(
        folder, QStringLiteral("tarnwick-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

void RemoveStaleRunFolders(const QString& folder) {
    static const QRegularExpression ours(QStringLiteral("^tarnwick-([0-9]{1,10})-[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        struct stat info {};
        if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid())
            continue;
        if (ProcessIsGone(match.captured(1).toLongLong()))
            QDir(path).removeRecursively();
    }
}
