#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::filelist {

// True when the path names an existing regular file (directly or through a link); false
// for a folder, a missing path, a device, socket or pipe, and the empty text. Never
// fails.
bool IsExistingFile(const QString& path);

// Wildcard matching as the platform's file search does it: case-insensitive over the
// whole name, "*" any run of characters, "?" exactly one; every other character, "["
// included, stands for itself. A pattern ending in ".*" also takes a name without that
// dot, so "*.*" matches every name.
bool MatchesWildcard(const QString& name, const QString& pattern);

// The names (no folder) of the files in `folder` (with or without a trailing separator)
// that match `pattern`, hidden ones included and folders never, in name order; each one
// is an existing file. Empty when none qualifies or the folder cannot be read.
QStringList ListFolderFiles(const QString& folder, const QString& pattern);

} // namespace tarnwick::filelist
