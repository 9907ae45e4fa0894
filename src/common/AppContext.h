#pragma once

#include "common/Ui.h"

#include <QString>

namespace tarnwick::common {

// What every window and handler shares for the whole program run.
struct AppContext {
    Ui& ui;
    // The folder that holds the program, without a trailing separator; the optional
    // cursor, drag icon, skin and Samples folder are looked for in it.
    QString programFolder;
    // Title of every message box and input box that names none of its own; set once
    // at start-up.
    QString appTitle;
};

inline constexpr const char* kProductTitle = "Tarnwick";

} // namespace tarnwick::common
