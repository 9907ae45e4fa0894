#pragma once

#include <QIcon>

namespace tarnwick::common {

// The program's own icon, shared by both windows.
QIcon ProgramIcon();

} // namespace tarnwick::common
