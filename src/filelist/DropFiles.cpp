/*
 * Turns drop data into local paths and adds them to the file list, walking any dropped folder into
 * its files.
 */
#include "filelist/DropFiles.h"

#include "common/Paths.h"
#include "common/Quit.h"
#include "filelist/FolderScan.h"
#include "filelist/FolderWalk.h"
#include "filelist/ListEditing.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

using namespace tarnwick::common;

namespace tarnwick::filelist {

QStringList DroppedPaths(const QMimeData& data) {
    QStringList paths;
    if (!data.hasUrls())
        return paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool IsDroppedFolder(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

void AddDroppedPaths(Ui& ui, const QStringList& paths, FileList& list) {
    for (const QString& path : paths) {
        // This is checked before each path, so a quit asked for during a long folder walk stops
        // the paths still to come.
        if (QuitRequested())
            return;
        if (!IsDroppedFolder(path)) {
            list.add(path);
            continue;
        }
        // The walk starts from the dropped folder with a trailing separator, and the files found
        // are added with the pattern "*.*".
        QStringList folders{AppendSeparator(path)};
        WalkSubFolders(ui, folders, true);
        AddFolderFiles(folders, QStringLiteral("*.*"), list);
    }
}

} // namespace tarnwick::filelist
