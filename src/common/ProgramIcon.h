#pragma once

#include <QIcon>

// The program's own icon, shared by both windows.
QIcon ProgramIcon();
