#include "app/MainWindow.h"
#include "app/ReductionFlow.h"
#include "app/Termination.h"
#include "common/ApplicationError.h"
#include "common/DeferredSettings.h"
#include "common/QtUi.h"
#include "common/Quit.h"
#include "common/SafeCopy.h"
#include "common/Settings.h"
#include "common/TerminationSignals.h"
#include "reduce/StaleRunFolders.h"
#include "reduce/TempFolder.h"

#include <QApplication>
#include <QScreen>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::app;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // A logout or `kill` is a close like the user's own: the converter stops, the run's
    // working files go, the program ends. What a killed program left behind goes now.
    TerminationSignals termination(CloseForTermination);
    RemoveStaleRunFolders(TemporaryFolder());
    try {
        // Where the last output folder's disk has no files without a name, a killed save
        // left its hidden temporaries there.
        RemoveStaleSaveTemporaries(ReadSetting(QStringLiteral("Output Folder"), QString()));
    } catch (const ApplicationError&) {
    }
    QtUi ui;
    AppContext context{ui, QCoreApplication::applicationDirPath(), QString()};

    MainWindow window(context);
    window.load();
    ReductionFlow reduction(context, window);
    // A signal during start-up (which pumps events) asked to quit before the event loop
    // ran; nothing is open yet that would need closing.
    if (QuitRequested())
        return 0;
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    const int code = application.exec();
    FlushSettings();
    return code;
}
