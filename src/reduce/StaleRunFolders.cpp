/*
 * Names run folders by machine tag and process id, and clears old ones. It matches that naming
 * with a pattern, checks ownership, and asks whether the recorded process is gone.
 */
#include "reduce/StaleRunFolders.h"

#include "common/LeftoverRules.h"
#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace tarnwick::common;

namespace tarnwick::reduce {

QString RunFolderPrefix(qint64 pid) {
    return QStringLiteral("tarnwick-run-%1-%2-").arg(MachineTag()).arg(pid);
}

QString RunFolderTemplate(const QString& folder) {
    // QTemporaryDir replaces the trailing XXXXXX with six random characters, which the pattern
    // below expects.
    return JoinPath(folder, RunFolderPrefix(QCoreApplication::applicationPid()) + "XXXXXX");
}

void RemoveStaleRunFolders(const QString& folder) {
    // Checked first, so no entry of such a folder is even listed.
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
        if (!IsOwnPrivateFolder(path))
            continue;
        // The folder changes with every file the run writes into it.
        if (ProcessIsGone(match.captured(1).toLongLong(), QFileInfo(path).lastModified()))
            QDir(path).removeRecursively();
    }
}

} // namespace tarnwick::reduce
