#pragma once

class QWidget;

namespace tarnwick::common {

// Gives the window, and each of its option buttons, check boxes, frames and labels,
// the system colour of button faces as background.
void SetButtonFaceColours(QWidget& window);

} // namespace tarnwick::common
