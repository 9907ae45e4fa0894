#include "app/Termination.h"

#include "common/Quit.h"

#include <QApplication>

void CloseForTermination() {
    QApplication::closeAllWindows();
    RequestQuit();
}
