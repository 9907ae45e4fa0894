#pragma once

#include "batch/FolderListing.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarnwick::batch {

// One input found on the command line or below a folder given there. Paths are the bytes
// the file system knows them by, which need not be valid text in any encoding.
struct FoundInput {
    QByteArray path;
    // For a file found below a folder argument: its folder relative to that argument,
    // empty or ending in "/".
    QByteArray relativeFolder;
    bool named = false; // named on the command line itself
};

struct InputWalkEvents {
    std::function<void(const FoundInput&)> found;
    // Something the walk cannot take (a PATH, a folder it cannot list or enter, a name
    // with the extension that is no regular file), with the reason.
    std::function<void(const QByteArray& path, const QString& reason)> unusable;
    // Before and after the inputs of each folder argument: a folder's files may share
    // output names with those of another argument, and which of two is "the second"
    // must not depend on which thread finishes first.
    std::function<void()> boundary;
    std::function<bool()> stopped;
    // Each hidden name in a walked folder that has the form of this program's temporaries
    // (may be empty: nothing is done with them).
    std::function<void(const OpenFolder& folder, const char* name)> temporary;
};

using FolderId = std::pair<std::uint64_t, std::uint64_t>;

// Goes through the PATH arguments in order. A file is taken whatever its extension; a
// folder yields, folder by folder and in name order, the regular files whose name ends in
// "." and `extension` (case-insensitive), and walks on into its sub-folders, with these
// rules:
// - a name starting with "." is hidden: such files and folders are left out, and so are
//   files starting with "~";
// - NAME-reduced.EXT beside NAME.EXT is an earlier result and is left out;
// - a link to a folder is never entered (a folder argument that is a link is: the user
//   named it), and every real folder is entered once;
// - `skippedFolder` (the output folder) is not entered.
// Only one folder's names are held at a time, and only those it yields.
void WalkInputs(const QList<QByteArray>& paths, const QString& extension,
                std::optional<FolderId> skippedFolder, const InputWalkEvents& events);

// The same walk, one path at a time, for paths that come from a list.
class InputWalk {
public:
    InputWalk(const QString& extension, std::optional<FolderId> skippedFolder,
              const InputWalkEvents& events);
    ~InputWalk();
    InputWalk(const InputWalk&) = delete;
    InputWalk& operator=(const InputWalk&) = delete;

    // A PATH argument.
    void take(const QByteArray& path);
    // A path from a list of files (as `find` writes one): a file there is not "named" but
    // keeps the folders of its listed path below the output folder; a folder is walked
    // as a PATH argument is.
    void takeListed(const QByteArray& path);

private:
    const InputWalkEvents& events_;
    std::unique_ptr<class TreeWalk> walk_;
};

// The file name an earlier run gave the result of NAME.EXT: NAME-reduced.EXT; empty when
// the name has no "." to keep an extension after.
QByteArray ReducedNameFor(const QByteArray& inputPath);

} // namespace tarnwick::batch
