/*
 * Tests paths and attribute values for the folder walk's skip rules.
 */
#include "filelist/FileAttributes.h"

#include <QDir>

namespace tarnwick::filelist {

QString WithoutTrailingSeparators(const QString& path) {
    qsizetype end = path.size();
    // The loop stops at one character, so "/" stays "/", while "/a//" becomes "/a".
    while (end > 1 && (path[end - 1] == QLatin1Char('/') || path[end - 1] == QDir::separator()))
        --end;
    return path.left(end);
}

bool IsDriveRoot(const QString& path) {
    return !path.isEmpty() && QDir(QDir::cleanPath(path)).isRoot();
}

bool IsSkippedFolder(int attributes, bool isDriveRoot) {
    if (isDriveRoot)
        return false;
    // These are exact matches: 22 is hidden, system and directory, and 1046 adds the reparse
    // point. Any extra bit, such as read-only, keeps the folder.
    return attributes == (kAttributeHidden | kAttributeSystem | kAttributeDirectory) ||
           attributes ==
               (kAttributeHidden | kAttributeSystem | kAttributeDirectory | kAttributeReparsePoint);
}

bool IsSkippedFile(int attributes) {
    return attributes == (kAttributeHidden | kAttributeArchive);
}

} // namespace tarnwick::filelist
