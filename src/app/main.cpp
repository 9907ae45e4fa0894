#include "app/Form1.h"
#include "app/ReductionFlow.h"
#include "common/QtUi.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QtUi ui;
    AppContext context{ui, QCoreApplication::applicationDirPath(), QString()};

    Form1 form(context);
    form.Form_Load();
    ReductionFlow reduction(context, form);
    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    return application.exec();
}
