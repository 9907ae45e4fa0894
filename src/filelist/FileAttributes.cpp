#include "filelist/FileAttributes.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarnwick::filelist {

namespace {
// A folder entry of the walk ends in a separator; the name (and, for a link, the link
// itself rather than its target) is only seen without it.
QString withoutTrailingSeparators(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && (path[end - 1] == QLatin1Char('/') || path[end - 1] == QDir::separator()))
        --end;
    return path.left(end);
}
} // namespace

#ifdef Q_OS_WIN
int FileAttributes(const QString& path) {
    if (path.isEmpty())
        return 0;
    // A drive root keeps its separator: "C:" alone names the drive's current folder.
    const QString native =
        QDir::toNativeSeparators(IsDriveRoot(path) ? path : withoutTrailingSeparators(path));
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(native.utf16()));
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<int>(attributes);
}
#else
int FileAttributes(const QString& path) {
    if (path.isEmpty())
        return 0;
    const QFileInfo info(withoutTrailingSeparators(path));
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
#endif

bool IsDriveRoot(const QString& path) {
    return !path.isEmpty() && QDir(QDir::cleanPath(path)).isRoot();
}

bool IsSkippedFolder(int attributes, bool isDriveRoot) {
    if (isDriveRoot)
        return false;
    return attributes == (kAttributeHidden | kAttributeSystem | kAttributeDirectory) ||
           attributes ==
               (kAttributeHidden | kAttributeSystem | kAttributeDirectory | kAttributeReparsePoint);
}

bool IsSkippedFile(int attributes) {
    return attributes == (kAttributeHidden | kAttributeArchive);
}

} // namespace tarnwick::filelist
