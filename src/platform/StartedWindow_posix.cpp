#include "platform/StartedWindow.h"

void ShowStartedWindowAs(QProcess&, int) {}
