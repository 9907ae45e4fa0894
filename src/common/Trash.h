#pragma once

#include <QString>

namespace tarnwick::common {

// Moves a file to the desktop's trash, where the user can get it back: the freedesktop.org
// trash on Linux, the Recycle Bin on Windows. Returns the empty text when it is there, or
// why no trash could take it; the file then is where it was.
QString MoveToTrash(const QString& path);

} // namespace tarnwick::common
