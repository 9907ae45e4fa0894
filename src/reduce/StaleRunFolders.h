#pragma once

#include <QString>

// The name a run's private folder gets in `folder`: "tarnwick-", the id of the process
// that owns it, "-" and a random part. The process id is how a later start tells a
// folder left by a program that was killed outright from one still in use.
QString RunFolderTemplate(const QString& folder);

// Removes the run folders in `folder` that were left behind: only folders of this
// naming (never links), owned by the user who runs this program, whose process is gone.
// Everything else is left as it is; nothing is reported.
void RemoveStaleRunFolders(const QString& folder);
