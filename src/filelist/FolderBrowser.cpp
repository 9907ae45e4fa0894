/*
 * Wraps the platform's folder browser so the chosen folder comes back without trailing separators,
 * except at a root.
 */
#include "filelist/FolderBrowser.h"

#include "common/Ui.h"
#include "filelist/FileAttributes.h"

#include <QDir>

using namespace tarnwick::common;

namespace tarnwick::filelist {

QString BrowseForFolder(Ui& ui, QWidget* owner, const QString& title, const QString& start) {
    QString folder = ui.browseForFolder(owner, title, start);
    const auto endsInSeparator = [&] {
        return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator());
    };
    // The size check keeps a lone "/" whatever IsDriveRoot says; "D:/Work//" becomes "D:/Work".
    while (folder.size() > 1 && endsInSeparator() && !IsDriveRoot(folder))
        folder.chop(1);
    return folder;
}

} // namespace tarnwick::filelist
