/*
 * Elsewhere than Windows, no show command exists, so this does nothing.
 */
#include "platform/StartedWindow.h"

namespace tarnwick::platform {

void ShowStartedWindowAs(QProcess&, int) {}

} // namespace tarnwick::platform
