#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// One input found on the command line or below a folder given there.
struct FoundInput {
    QString path;
    // For a file found below a folder argument: its folder relative to that argument,
    // empty or ending in "/". Null for a file named on the command line itself.
    QString relativeFolder;
    bool named() const { return relativeFolder.isNull(); }
};

struct InputWalkEvents {
    std::function<void(const FoundInput&)> found;
    // A PATH that is neither a file nor a folder that can be read, with the reason.
    std::function<void(const QString& path, const QString& reason)> unusable;
    // Before and after the inputs of each folder argument: a folder's files may share
    // output names with those of another argument, and which of two is "the second"
    // must not depend on which thread finishes first.
    std::function<void()> boundary;
    std::function<bool()> stopped;
};

// Goes through the PATH arguments in order: a file is taken whatever its extension, a
// folder yields what the windows' folder scan would for `extension`, folder by folder.
// Folders at or below `skippedFolder` (the output folder, so results are never taken as
// inputs) are not entered. Only one folder's names are held at a time.
void WalkInputs(const QStringList& paths, const QString& extension, const QString& skippedFolder,
                const InputWalkEvents& events);
