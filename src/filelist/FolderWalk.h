#pragma once

#include "filelist/FileAttributes.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tarnwick::common {
class Ui;
} // namespace tarnwick::common

namespace tarnwick::filelist {

inline constexpr int kErrorPermissionDenied = 70;
inline constexpr int kErrorPathNotFound = 76;
inline constexpr int kErrorListingFailed = 75; // any other failure of a folder listing

// The names of a folder's immediate sub-folders, "." and ".." included where the
// platform reports them, and the error that ended the listing (0 when none). Names taken
// before a failure are kept.
struct SubFolderListing {
    QStringList names;
    int error = 0;
    QString description;
};

using SubFolderLister = std::function<SubFolderListing(const QString& folder)>;

// The attribute value of a folder as the walk's filter sees it.
using AttributeReader = std::function<int(const QString& path)>;

// Lists sub-folders from the file system in name order; links to folders count as
// folders. A denied folder fails with kErrorPermissionDenied, a vanished one with
// kErrorPathNotFound. A name that cannot be told in Unicode comes back with "?" where
// its undecodable bytes were.
SubFolderListing ListSubFolders(const QString& folder);
// The same in the order the system gives (platform/SubFolders_*.cpp).
SubFolderListing ReadSubFolders(const QString& folder);

// True when a name holds a control character (below 32 or 127 to 159) or "?".
bool HasUnsafeCharacters(const QString& name);

// The walk takes a listed sub-folder only when its name is shorter than 260 characters,
// is safe, and is neither "." nor "..".
bool IsWalkableName(const QString& name);

// The breadth-first folder walk. `folders` holds folder paths that end in a separator;
// every reachable sub-folder is appended to it, level by level, except those whose
// attributes mark them as the platform's own (22 or 1046): such a folder is neither
// added nor searched, unless it is a drive root. A given folder stays in `folders`
// whatever its attributes, though one so marked is not searched. A folder that cannot
// be listed because it is denied or gone is removed from `folders`. A link that leads
// back to a folder on its own way down is not followed. Window events are pumped as it
// goes and it returns at once when the program quits. Unexpected failures are reported
// under the walk's own location text and the walk goes on.
void WalkSubFolders(common::Ui& ui, QStringList& folders, bool recurse,
                    const SubFolderLister& lister = ListSubFolders,
                    const AttributeReader& attributes = FileAttributes);

} // namespace tarnwick::filelist
