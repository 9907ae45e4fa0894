#pragma once

#include <QString>

namespace tarnwick::reduce {

// The start of the name of a run's private folder for process `pid` on this machine:
// "tarnwick-run-", a tag of this machine, "-", the process id and "-". A random part
// follows. The process id is how a later start tells a folder left by a program that was
// killed outright from one still in use; the machine tag keeps a start on one machine
// from judging the processes of another that shares the temporary folder.
QString RunFolderPrefix(qint64 pid);

// The template a run's private folder is made from in `folder`.
QString RunFolderTemplate(const QString& folder);

// Removes the run folders in `folder` that were left behind: only owner-only folders of
// this naming and this machine (never links), owned by the user who runs this program,
// whose process is gone. Nothing is removed from a folder that others may write to
// without the sticky bit, where an entry could be swapped for a link under our feet.
// Everything else is left as it is; nothing is reported.
void RemoveStaleRunFolders(const QString& folder);

} // namespace tarnwick::reduce
