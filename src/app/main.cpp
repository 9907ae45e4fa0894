#include "app/MainWindow.h"
#include "app/ReductionFlow.h"
#include "common/QtUi.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QtUi ui;
    AppContext context{ui, QCoreApplication::applicationDirPath(), QString()};

    MainWindow window(context);
    window.load();
    ReductionFlow reduction(context, window);
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return application.exec();
}
