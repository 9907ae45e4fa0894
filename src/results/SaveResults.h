#pragma once

#include "reduce/RunResults.h"

#include <QString>

namespace tarnwick::common {
class Ui;
} // namespace tarnwick::common

namespace tarnwick::results {

// Copies a reduced file to `destination`, moving an older ordinary file there to the
// trash, as CopyFileSafely does: whole and on disk before it takes the name, or not at all.
void CopyResultFile(const QString& source, const QString& destination);

// "Save Results": every row's working file is copied into `outputFolder` under the name
// ReducedFileName forms from the row's input, in row order. A row that cannot be saved
// is reported and saving goes on; a destination already written by this save is not
// written again, and all such rows are reported once. "Done." follows. A cause that
// every later row would meet (the folder gone, read-only, not ours to write, full) ends
// the save with one report naming the folder and the cause, and no "Done.".
void SaveResults(common::Ui& ui, const QString& appTitle, const QString& outputFolder,
                 const reduce::RunResults& run);

} // namespace tarnwick::results
