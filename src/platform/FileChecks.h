#pragma once

#include <QString>

namespace tarnwick::platform {

// Looks at single files that a run asks of every file, as cheaply as the system allows.

// Whether `path` names an ordinary file itself, not a link to one.
bool IsOrdinaryFileItself(const QString& path);

// Whether the file opens for reading. Never waits: a file swapped for a pipe meanwhile
// cannot hold the caller up.
bool OpensForReading(const QString& path);

// Why this program may not write the file or folder, in the system's words, or nothing when
// it may.
QString WhyNotWritable(const QString& path);

} // namespace tarnwick::platform
