#pragma once

#include <QString>
#include <QStringList>

class Ui;

// Copies a reduced file to `destination`, replacing an older ordinary file there, as
// CopyFileSafely does: whole and on disk before it takes the name, or not at all.
void CopyResultFile(const QString& source, const QString& destination);

// "Save Results": every row's working file is copied into `outputFolder` under the name
// ReducedFileName forms from the row's input. `inputs` and `workingFiles` are the run's
// rows, in order. A row that cannot be saved is reported and saving goes on; a
// destination already written by this save is not written again. "Done." follows. A
// folder that disappears during the save ends it with one report and no "Done.".
void SaveResults(Ui& ui, const QString& appTitle, const QString& outputFolder,
                 const QStringList& inputs, const QStringList& workingFiles);
