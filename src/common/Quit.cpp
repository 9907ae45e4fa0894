/*
 * Keeps the quit request in one process-wide flag, which RequestQuit raises before stopping the
 * event loop.
 */
#include "common/Quit.h"

#include <QCoreApplication>

namespace tarnwick::common {

namespace {
bool quitRequested = false;
}

void RequestQuit() {
    quitRequested = true;
    QCoreApplication::quit();
}

bool QuitRequested() {
    return quitRequested;
}

void PumpEvents() {
    QCoreApplication::processEvents();
}

void ClearQuitRequest() {
    quitRequested = false;
}

} // namespace tarnwick::common
