#include "batch/InputWalk.h"

#include "batch/SharedRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool isAtOrBelow(const QString& folder, const QString& top) {
    if (top.isEmpty())
        return false;
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real == top || real.startsWith(top + QLatin1Char('/'));
}

QString whyUnusable(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QStringLiteral("not a regular file or folder");
}

void walkFolder(const QString& root, const QString& extension, const QString& skippedFolder,
                const InputWalkEvents& events) {
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    for (const QString& folder : WalkedFolders(base)) {
        if (events.stopped())
            return;
        if (isAtOrBelow(folder, skippedFolder))
            continue;
        QString relative = folder.mid(base.size());
        if (relative.isNull())
            relative = QLatin1String("");
        for (const QString& name : FolderInputNames(folder, extension)) {
            if (events.stopped())
                return;
            events.found(FoundInput{folder + name, relative});
        }
    }
}

} // namespace

void WalkInputs(const QStringList& paths, const QString& extension, const QString& skippedFolder,
                const InputWalkEvents& events) {
    for (const QString& path : paths) {
        if (events.stopped())
            return;
        const QFileInfo info(path);
        if (info.isDir()) {
            events.boundary();
            walkFolder(path, extension, skippedFolder, events);
            events.boundary();
        } else if (info.isFile()) {
            events.found(FoundInput{path, QString()});
        } else {
            events.unusable(path, whyUnusable(path));
        }
    }
}
