#pragma once

// The rules this program shares with the windows, reached through these few calls only:
// which folders a walk enters, which files a folder yields, and what a reduced file is
// called.

#include <QString>
#include <QStringList>

// `root` and every folder below it that the windows' folder scan would enter (links that
// lead back up are not followed), each ending in "/", the root first, level by level.
// Unexpected failures of the walk are reported on stderr and the walk goes on.
QStringList WalkedFolders(const QString& root);

// The names (no folder) of the files in `folder` that the windows' scan yields for
// `extension`, in name order: "~" names and hidden plain files are left out.
QStringList FolderInputNames(const QString& folder, const QString& extension);

// NAME-reduced.EXT for the input's file name; empty when the name has no "." to keep an
// extension after.
QString ReducedNameFor(const QString& inputPath);
