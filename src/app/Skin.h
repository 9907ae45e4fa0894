#pragma once

#include <QString>

class QWidget;

namespace tarnwick::app {

// The optional skin "x/o.cjs" beside the program is a Qt style sheet. Without it the
// window keeps its white background and the platform's look.
QString SkinFilePath(const QString& programFolder);

// Applies the skin to the window when the skin file exists as an ordinary file:
// button-face background first, then the style sheet. Raises ApplicationError when the
// file cannot be read.
void ApplySkin(QWidget& window, const QString& programFolder);

} // namespace tarnwick::app
