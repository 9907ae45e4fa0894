/*
 * Turns a path into Windows-style attribute bits from QFileInfo: folder or file, a leading dot as
 * hidden, no owner write permission as read-only, a link as reparse point. An empty or absent path
 * gives 0.
 */
#include "filelist/FileAttributes.h"

#include <QFileInfo>

namespace tarnwick::filelist {

int FileAttributes(const QString& path) {
    if (path.isEmpty())
        return 0;
    const QFileInfo info(WithoutTrailingSeparators(path));
    if (!info.exists())
        return 0;
    int attributes = 0;
    if (info.isDir())
        attributes |= kAttributeDirectory;
    else if (info.isFile())
        attributes |= kAttributeArchive;
    if (info.fileName().startsWith(QLatin1Char('.')))
        attributes |= kAttributeHidden;
    if (!info.permission(QFileDevice::WriteOwner))
        attributes |= kAttributeReadOnly;
    if (info.isSymLink())
        attributes |= kAttributeReparsePoint;
    return attributes;
}

} // namespace tarnwick::filelist
