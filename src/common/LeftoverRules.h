#pragma once

#include <QString>

namespace tarnwick::common {

// What tells this program's own leftovers, which a start may remove, from anything else.

// A short tag of this machine, hashed, since the machine id is not for others to read
// from a file name. Names carry it so a start on one machine never judges the processes
// of another that shares the folder.
QString MachineTag();

// True when no process has the id any more (and it is not this one).
bool ProcessIsGone(qint64 pid);

// True when others may rename entries of the folder: writable by others without the
// sticky bit that keeps each entry to its owner. Nothing is removed from such a folder.
bool EntriesCanBeSwappedByOthers(const QString& folder);

} // namespace tarnwick::common
