#pragma once

#include "reduce/RunResults.h"

#include <QString>

class Ui;

// Copies a reduced file to `destination`, replacing an older file there. The copy is
// written under a temporary name beside the destination and renamed into place, so an
// interrupted copy never leaves a truncated file under the destination's name. A
// missing source, a read-only or folder destination, and every write failure raise
// ApplicationError.
void CopyResultFile(const QString& source, const QString& destination);

// "Save Results": every row's working file is copied into `outputFolder` under the name
// ReducedFileName forms from the row's input, in row order. A row that cannot be saved
// is reported and saving goes on; a destination already written by this save is not
// written again. "Done." follows.
void SaveResults(Ui& ui, const QString& appTitle, const QString& outputFolder,
                 const RunResults& run);
