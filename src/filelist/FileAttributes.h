#pragma once

#include <QString>

namespace tarnwick::filelist {

// File attribute bits as the walk and the file filters test them.
enum FileAttribute : int {
    kAttributeReadOnly = 1,
    kAttributeHidden = 2,
    kAttributeSystem = 4,
    kAttributeDirectory = 16,
    kAttributeArchive = 32,
    kAttributeReparsePoint = 1024,
};

// The attribute value of a file or folder. On Windows it is the file system's own value;
// for a link or junction, that of the link itself. Elsewhere it is computed: directory for
// a folder, archive for a regular file, hidden for a name that begins with ".", read-only
// when the owner may not write, and reparse point added for a symbolic link, which
// otherwise carries the bits of what it points to; system is never set.
// Never fails: a path that cannot be examined has the value 0.
int FileAttributes(const QString& path);

// A folder entry of the walk ends in a separator; the name (and, for a link, the link
// itself rather than its target) is only seen without it.
QString WithoutTrailingSeparators(const QString& path);

// True for the root folder of a drive or of the file system ("C:\", "/").
bool IsDriveRoot(const QString& path);

// Folders that are hidden and system (22), or the same as a link (1046), are the
// platform's own and are neither listed nor searched; a root is always searched.
bool IsSkippedFolder(int attributes, bool isDriveRoot);

// A hidden file that is nothing else but a plain file (34) is left out of a scan.
bool IsSkippedFile(int attributes);

} // namespace tarnwick::filelist
