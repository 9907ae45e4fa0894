#pragma once

#include <QDateTime>
#include <QString>

namespace tarnwick::common {

// What tells this program's own leftovers, which a start may remove, from anything else.

// A short tag of this machine, hashed, since the machine id is not for others to read
// from a file name. Names carry it so a start on one machine never judges the processes
// of another that shares the folder.
QString MachineTag();

// True when no process has the id any more (and it is not this one), or when the process
// that has it started after `lastWritten`, the time its leftover was last written: the id
// has been given to another process since. Without that time, or where the system does not
// tell when a process started, only the first holds.
bool ProcessIsGone(qint64 pid, const QDateTime& lastWritten = QDateTime());

// True when others may rename entries of the folder: writable by others without the
// sticky bit that keeps each entry to its owner. Nothing is removed from such a folder.
bool EntriesCanBeSwappedByOthers(const QString& folder);

// An ordinary file itself, not a link, owned by the user who runs this program.
bool IsOwnOrdinaryFile(const QString& path);

// A folder itself, not a link, owned by this user and open to nobody else: a run makes its
// folder so, and a folder someone made by hand rarely is.
bool IsOwnPrivateFolder(const QString& path);

} // namespace tarnwick::common
