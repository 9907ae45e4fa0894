#pragma once

#include "batch/FolderListing.h"

#include <string>

namespace tarnwick::batch {

// A replacement is named for a moment before it takes the place of its input; a run killed
// in that moment (or, on a file system without anonymous files, while it writes) leaves
// the name behind. The name says who made it, so a later run can tell such a leftover from
// anything else: ".tarnwick-batch-<machine>-<process>-<serial>.tmp". This process's names
// start with TemporaryPrefix() and end with kTemporarySuffix; the writer puts the serial.
std::string TemporaryPrefix();
inline constexpr char kTemporarySuffix[] = ".tmp";

// True when `name` has that form, whoever made it.
bool LooksLikeTemporary(const char* name);

// Removes `name` from `folder` only when it is a regular file of this user, named by a run
// on this machine whose process has ended.
void RemoveIfLeftover(const OpenFolder& folder, const char* name);

} // namespace tarnwick::batch
