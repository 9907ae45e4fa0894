// Ending by signal (a logout, `kill`) is a close like the user's own: the converter
// stops, the run's private folder goes, the program ends. A folder left by a program
// killed outright goes at the next start.
#include "GoneProcess.h"
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "app/MainWindow.h"
#include "app/ReductionFlow.h"
#include "app/Termination.h"
#include "common/Quit.h"
#include "common/TerminationSignals.h"
#include "reduce/StaleRunFolders.h"
#include "results/ResultsWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <unistd.h>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::results;
using namespace tarnwick::app;

namespace {
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The main window with the bundled samples listed, as main() makes it.
struct Program {
    Program() {
        qputenv("TEMP", temp.path().toLocal8Bit());
        form.load();
        form.show();
        QTest::mouseClick(form.loadSamplesButton(),
                          Qt::LeftButton); // the samples; no folder opened
    }
    ~Program() { qunsetenv("TEMP"); }

    IsolatedSettings settings;
    QTemporaryDir temp;
    ScriptedUi ui;
    AppContext context{ui, QStringLiteral(PROGRAM_FOLDER), QString()};
    MainWindow form{context};
    std::unique_ptr<ReductionFlow> flow = std::make_unique<ReductionFlow>(context, form);
    TerminationSignals termination{CloseForTermination};
};
} // namespace

class TerminationTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ClearQuitRequest(); }

    void signalBecomesACallOnTheEventLoop_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalBecomesACallOnTheEventLoop() {
        QFETCH(int, number);
        int calls = 0;
        TerminationSignals handler([&] { ++calls; });
        QCOMPARE(kill(getpid(), number), 0);
        QCOMPARE(calls, 0); // nothing runs inside the signal handler
        QTRY_COMPARE(calls, 1);
    }

    void signalAtTheResultsWindowRemovesTheWorkingFiles() {
        Program program;
        QTest::mouseClick(program.form.startButton(), Qt::LeftButton);
        ResultsWindow* results = program.flow->results();
        QVERIFY(results && results->isVisible());
        const QString runFolder = results->runFolderPath();
        QVERIFY(QFileInfo::exists(results->run().rows[0].workingFile));

        QCOMPARE(kill(getpid(), SIGTERM), 0);
        QTRY_VERIFY(QuitRequested());
        QVERIFY(!results->isVisible());
        QVERIFY(!QFileInfo::exists(results->run().rows[0].workingFile));
        program.flow.reset(); // what the end of main() does
        QVERIFY(!QFileInfo::exists(runFolder));
        QCOMPARE(Entries(program.temp.path()), QStringList());
    }

    void signalDuringARunStopsItAndRemovesTheRunFolder() {
        Program program;
        QString runFolder;
        // Arrives while the run waits for the first converter.
        QTimer::singleShot(0, &program.form, [&] {
            const QStringList folders = Entries(program.temp.path());
            if (!folders.isEmpty())
                runFolder = program.temp.filePath(folders[0]);
            kill(getpid(), SIGTERM);
        });
        QTest::mouseClick(program.form.startButton(), Qt::LeftButton);
        QVERIFY(QuitRequested());
        QVERIFY(!program.form.isVisible());
        QVERIFY(!program.flow->results() || !program.flow->results()->isVisible());
        program.flow.reset();
        QCOMPARE(Entries(program.temp.path()), QStringList());
        QVERIFY(program.ui.messages.size() <= 1); // only the samples' question
    }

    void realProgramEndsOnSigtermAndClearsWhatAKilledOneLeft() {
        QTemporaryDir temp;
        QTemporaryDir home;
        // Left by a program killed outright: its process is gone.
        const QString stale = temp.filePath(RunFolderPrefix(GonePid()) + "aB3xYz");
        QVERIFY(QDir().mkpath(stale + "/inner"));
        QVERIFY(
            QFile::setPermissions(stale, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile working(stale + "/qarnel12345678.tga");
        QVERIFY(working.open(QIODevice::WriteOnly));
        working.close();

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TEMP", temp.path());
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PROGRAM_PATH));
        QVERIFY(program.waitForStarted());
        // Gone once the program has started; its signal handling is in place by then.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stale), 20000);
        QCOMPARE(kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit); // ended itself, not by the signal
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(Entries(temp.path()), QStringList());
    }
};

QTEST_MAIN(TerminationTest)
#include "tst_termination.moc"
