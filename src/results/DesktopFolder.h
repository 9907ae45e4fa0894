#pragma once

#include <QString>

// The user's desktop folder followed by the path separator. Raises ApplicationError when
// the platform names no desktop folder.
QString GetDesktopFolder();
