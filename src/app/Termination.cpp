#include "app/Termination.h"

#include "common/Quit.h"

#include <QApplication>

using namespace tarnwick::common;

void CloseForTermination() {
    QApplication::closeAllWindows();
    RequestQuit();
}
