#pragma once

#include <QString>

namespace tarnwick::results {

// The user's desktop folder followed by the path separator. Raises ApplicationError when
// the platform names no desktop folder.
QString GetDesktopFolder();

} // namespace tarnwick::results
