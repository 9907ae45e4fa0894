/*
 * Drives the whole program through a scripted UI to check what leaving the results window does:
 * going back to the main window, closing the results window, or closing the main window. Each test
 * builds a Program, queues inputs in the main window's file list, clicks Start and then checks the
 * working files, the temporary folder, which windows are visible and the process-wide quit
 * request. Program points TEMP at a folder of its own, so an empty listing there shows that every
 * working file and run folder went away. No test may see a message through the scripted UI, since
 * leaving reports nothing.
 */
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "TgaFiles.h"
#include "app/MainWindow.h"
#include "app/ReductionFlow.h"
#include "common/Quit.h"
#include "reduce/RunAndWait.h"
#include "results/ResultsWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace tarnwick::common;
using namespace tarnwick::results;
using namespace tarnwick::app;

namespace {
// Members are built in declaration order, so settings, both folders and ui exist before context
// reads them, and mainWindow exists before flow takes it; the constructor body runs only after all
// of them.
struct Program {
    Program() {
        // TEMP is set before load(), so the working files of every later run land in temp where
        // tempEntries() sees them; the destructor unsets it before the members are torn down.
        qputenv("TEMP", temp.path().toLocal8Bit());
        mainWindow.load();
        mainWindow.show();
    }
    ~Program() { qunsetenv("TEMP"); }

    QString input(const QString& name, unsigned seed) {
        const QString path = inputs.filePath(name);
        // Each input is a small 20 by 10 picture whose bytes depend on seed, so different seeds
        // give different files.
        WriteBytes(path, MakeTga(20, 10, 3, seed));
        return path;
    }
    void run() { QTest::mouseClick(mainWindow.startButton(), Qt::LeftButton); }
    // Only meaningful after run(): it dereferences whatever results window the flow holds at that
    // moment.
    ResultsWindow& resultsWindow() { return *flow->results(); }
    QStringList tempEntries() const {
        return QDir(temp.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    QStringList listItems() {
        QStringList items;
        // Reads indexes 1 through count() inclusive, so index 0 is not part of the compared list.
        for (int i = 1; i <= mainWindow.fileList().count(); ++i)
            items << mainWindow.fileList().itemText(i);
        return items;
    }

    IsolatedSettings settings;
    QTemporaryDir temp;
    QTemporaryDir inputs;
    ScriptedUi ui;
    AppContext context{ui, inputs.path(), QStringLiteral("Tarnwick")};
    MainWindow mainWindow{context};
    std::unique_ptr<ReductionFlow> flow = std::make_unique<ReductionFlow>(context, mainWindow);
};
} // namespace

class LeavingTest : public QObject {
    Q_OBJECT
private slots:
    // Quit requests are process-wide, so each test must start with none or QuitRequested() would
    // carry over.
    void cleanup() { ClearQuitRequest(); }

    void backDeletesTheWorkingFilesAndASecondRunStartsAfresh() {
        Program program;
        const QString a = program.input("a.tga", 1);
        const QString b = program.input("b.tga", 2);
        program.mainWindow.fileList().add(a);
        // A path that was never written still gets a row and keeps its place in the list, but it
        // leaves no working file behind.
        program.mainWindow.fileList().add(program.inputs.filePath("missing.tga"));
        program.mainWindow.fileList().add(b);
        program.run();
        ResultsWindow& resultsWindow = program.resultsWindow();
        // workingFiles() is indexed like the rows: [0] is a.tga and [2] is b.tga.
        const QStringList firstFiles = resultsWindow.run().workingFiles();
        QVERIFY(QFileInfo::exists(firstFiles[0]));
        // A read-only working file goes too.
        QVERIFY(QFile::setPermissions(firstFiles[2], QFile::ReadOwner));

        // Back must delete every working file, the read-only one too, and the run folder itself,
        // before the main window returns.
        QTest::mouseClick(resultsWindow.backButton(), Qt::LeftButton);
        QVERIFY(program.ui.messages.isEmpty());
        QVERIFY(program.mainWindow.isVisible());
        QVERIFY(!resultsWindow.isVisible());
        // The main window's list is left as it was, so a second run can just add to it.
        QCOMPARE(program.listItems(), QStringList({a, program.inputs.filePath("missing.tga"), b}));
        for (const QString& file : firstFiles)
            QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(program.tempEntries(), QStringList());
        // The window keeps its rows and the stale entries until the next run.
        QCOMPARE(resultsWindow.run().workingFiles(), firstFiles);
        QCOMPARE(resultsWindow.resultList()->topLevelItemCount(), 3);

        const QString c = program.input("c.tga", 3);
        program.mainWindow.fileList().add(c);
        program.run();
        QVERIFY(resultsWindow.isVisible());
        QCOMPARE(resultsWindow.resultList()->columnCount(), 3);
        // Four rows, not seven: the list now holds a, missing, b and c, and the three old rows are
        // replaced rather than kept.
        QCOMPARE(resultsWindow.resultList()->topLevelItemCount(), 4);
        QCOMPARE(resultsWindow.run().workingFiles().size(), 4);
        QCOMPARE(resultsWindow.resultList()->topLevelItem(3)->text(0), QStringLiteral("c.tga"));
        for (const QString& file : resultsWindow.run().workingFiles())
            QVERIFY(!firstFiles.contains(file));
        // Only the new run folder remains in TEMP; the first one stays gone.
        QCOMPARE(program.tempEntries(),
                 QStringList{QFileInfo(resultsWindow.runFolderPath()).fileName()});
        QStringList working =
            QDir(resultsWindow.runFolderPath()).entryList(QDir::Files, QDir::Name);
        // Indexes 0, 2 and 3 are a, b and c; the missing input at 1 has no file. Sorted because
        // entryList was asked for name order.
        QStringList expected = {QFileInfo(resultsWindow.run().workingFiles()[0]).fileName(),
                                QFileInfo(resultsWindow.run().workingFiles()[2]).fileName(),
                                QFileInfo(resultsWindow.run().workingFiles()[3]).fileName()};
        expected.sort();
        QCOMPARE(working, expected);
        QVERIFY(program.ui.messages.isEmpty());
    }

    void closingAfterARunLeavesNothingAndEndsTheProgram() {
        Program program;
        program.mainWindow.fileList().add(program.input("a.tga", 4));
        program.mainWindow.fileList().add(program.inputs.filePath("gone.tga"));
        program.run();
        QVERIFY(!QuitRequested());
        const QStringList files = program.resultsWindow().run().workingFiles();
        // close() returning true means the window accepted the close; that alone sets the quit
        // request and removes the run's files.
        QVERIFY(program.resultsWindow().close());
        QVERIFY(QuitRequested());
        QVERIFY(program.ui.messages.isEmpty());
        for (const QString& file : files)
            QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(program.tempEntries(), QStringList());
    }

    void everyFileFailedAndNothingIsReportedOnLeaving() {
        Program program;
        program.mainWindow.fileList().add(program.inputs.filePath("gone.tga"));
        WriteBytes(program.inputs.filePath("text.tga"), "no picture");
        program.mainWindow.fileList().add(program.inputs.filePath("text.tga"));
        program.run();
        // Row 1 is text.tga, whose bytes are not a picture, so its third column shows the failure
        // text.
        QCOMPARE(program.resultsWindow().resultList()->topLevelItem(1)->text(2),
                 QStringLiteral("Fail to reduce"));
        QTest::mouseClick(program.resultsWindow().backButton(), Qt::LeftButton);
        QVERIFY(program.mainWindow.isVisible());
        // Showing the results window again by hand tries a close after every row failed and the
        // working files are already gone.
        program.mainWindow.hide();
        program.resultsWindow().show();
        QVERIFY(program.resultsWindow().close());
        QVERIFY(program.ui.messages.isEmpty());
        QCOMPARE(program.tempEntries(), QStringList());
    }

    void closingTheMainWindowEndsTheProgramAtOnce() {
        Program program;
        // Without any run there is no results window; closing the main window alone requests the
        // quit.
        QVERIFY(program.mainWindow.close());
        QVERIFY(QuitRequested());
        QVERIFY(program.ui.messages.isEmpty());
    }
};

QTEST_MAIN(LeavingTest)
#include "tst_leaving.moc"
