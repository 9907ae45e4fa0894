/*
 * Lists a folder's subfolders through Qt after checking that the path exists, is a folder and is
 * readable, and reports path-not-found or permission-denied otherwise.
 */
#include "filelist/FolderWalk.h"

#include <QDir>
#include <QFileInfo>

namespace tarnwick::filelist {

// Windows names are Unicode already: Qt's listing loses none of them.
SubFolderListing ReadSubFolders(const QString& folder) {
    SubFolderListing listing;
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir()) {
        listing.error = kErrorPathNotFound;
        listing.description = QStringLiteral("Path not found");
        return listing;
    }
    if (!info.isReadable()) {
        listing.error = kErrorPermissionDenied;
        listing.description = QStringLiteral("Permission denied");
        return listing;
    }
    // Hidden and system folders count too; without QDir::NoDotAndDotDot the list also holds "."
    // and "..".
    listing.names = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System);
    return listing;
}

} // namespace tarnwick::filelist
