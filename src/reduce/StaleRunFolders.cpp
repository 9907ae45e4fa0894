#include "reduce/StaleRunFolders.h"

#include "common/LeftoverRules.h"
#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick::common;

namespace tarnwick::reduce {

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

} // namespace tarnwick::reduce
