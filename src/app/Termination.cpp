/*
 * Closes every top-level window, then asks the program to quit regardless.
 */
#include "app/Termination.h"

#include "common/Quit.h"

#include <QApplication>

using namespace tarnwick::common;

namespace tarnwick::app {

void CloseForTermination() {
    QApplication::closeAllWindows();
    RequestQuit();
}

} // namespace tarnwick::app
