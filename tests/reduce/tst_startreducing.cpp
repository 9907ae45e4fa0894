/*
 * Drives the reduction flow end to end through the main window. Each test builds a Program:
 * isolated settings, private TEMP and inputs folders, a scripted UI, the main window, a watching
 * process starter and a ReductionFlow. It then fills the file list, clicks Start and inspects the
 * results window, the private run folder and what the starter recorded. WatchingStarter sits
 * between the flow and the system starter. At every start it snapshots the bar caption, the bar
 * position and the pointer value, then calls a test hook, so a test can click, scan or close the
 * window in the middle of a run.
 */
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "SmallFileSystem.h"
#include "TgaFiles.h"
#include "app/MainWindow.h"
#include "app/ReductionFlow.h"
#include "common/CaptionedProgressBar.h"
#include "common/FileSizes.h"
#include "common/Pointer.h"
#include "common/Quit.h"
#include "reduce/ConverterImage.h"
#include "reduce/RunAndWait.h"
#include "results/ResultsWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::results;
using namespace tarnwick::app;

namespace {
// Made the default locale in Program and used to format expected sizes, so texts such as "12 KB"
// and "27 Bytes" compare the same on any machine.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// The real converter, watched: what the main window showed as each file started, and
// a hook to act in the middle of the run.
class WatchingStarter final : public ProcessStarter {
public:
    explicit WatchingStarter(MainWindow& form) : form_(form) {}
    // Records the program, arguments, window style and the main window's caption, bar position and
    // pointer value as they stand at this start. It then calls the hook with the 1-based count of
    // starts so far, and only after that hands the start to the system starter. Whatever the hook
    // does therefore happens while the flow is on this file.
    std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments,
                                        int windowStyle, int& error) override {
        programs << program;
        argumentLists << arguments;
        windowStyles << windowStyle;
        captions << form_.progressBar()->caption();
        positions << form_.progressBar()->position();
        pointers << form_.pointer().value();
        if (duringStart)
            duringStart(static_cast<int>(programs.size()));
        return SystemProcessStarter().start(program, arguments, windowStyle, error);
    }
    QStringList programs;
    QList<QStringList> argumentLists;
    QList<int> windowStyles;
    QStringList captions;
    QList<double> positions;
    QList<int> pointers;
    // Empty unless a test sets it; when empty, a start is only recorded.
    std::function<void(int)> duringStart;

private:
    // Program declares the main window before the starter, so the window is built first and
    // destroyed last, and this reference stays valid.
    MainWindow& form_;
};

struct Program {
    // The body runs after every member, flow included, is built. TEMP is pointed at the private
    // temp folder here, before any click, so each run folder made later lands where tempEntries
    // looks.
    Program() {
        qputenv("TEMP", temp.path().toLocal8Bit());
        QLocale::setDefault(kEnglish);
        mainWindow.load();
        mainWindow.show();
    }
    // The body runs before the members are destroyed, so TEMP is unset while flow, and any run
    // folder it holds, still exist.
    ~Program() { qunsetenv("TEMP"); }
    IsolatedSettings settings;
    QTemporaryDir temp;
    QTemporaryDir inputs;
    ScriptedUi ui;
    AppContext context{ui, inputs.path(), QString()};
    MainWindow mainWindow{context};
    WatchingStarter starter{mainWindow};
    // Every caption reaches the bar at once, so each start sees its own file's caption.
    std::unique_ptr<ReductionFlow> flow =
        std::make_unique<ReductionFlow>(context, mainWindow, starter, 0);

    // Lists hidden and system entries too, so a leftover run folder or converter copy cannot slip
    // past the emptiness checks.
    QStringList tempEntries() const {
        return QDir(temp.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
};

// The corpus root comes from the environment variable; the relative path is appended after a
// slash.
QString corpus(const QString& relative) {
    return qEnvironmentVariable("TARNWICK_CORPUS") + QLatin1Char('/') + relative;
}

// Gives the three cell texts of a result row, or an empty list when the index is past the last
// row.
QStringList row(const QTreeWidget& list, int index) {
    const QTreeWidgetItem* item = list.topLevelItem(index);
    if (!item)
        return {};
    return {item->text(0), item->text(1), item->text(2)};
}
} // namespace

class StartReducingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function. Clearing the quit request keeps the one set by
    // closing the window mid-run from reaching later tests.
    void cleanup() { ClearQuitRequest(); }

    void aFolderScanDuringARunLeavesTheRunBusy() {
        Program program;
        const QString in = program.inputs.path();
        for (const char* name : {"a.tga", "b.tga", "c.tga"}) {
            WriteBytes(in + "/" + name, MakeTga(64, 64, 3, 1));
            program.mainWindow.fileList().add(in + "/" + name);
        }
        QDir().mkpath(in + "/more");
        WriteBytes(in + "/more/d.tga", MakeTga(8, 8, 3, 1));
        QList<int> afterScan;
        // Acts only on the first start, while a.tga is being reduced.
        program.starter.duringStart = [&](int started) {
            if (started != 1)
                return;
            // "Add Folder" while the first file is being reduced, then "Clear List" once
            // the scan is over.
            program.ui.inputAnswers << "tga";
            program.ui.browseAnswers << in + "/more";
            // The scan takes the scripted answers queued just above: the extension "tga" and the
            // "more" folder.
            program.mainWindow.onAddFolder();
            afterScan << program.mainWindow.pointer().value();
            QTest::mouseClick(program.mainWindow.clearListButton(), Qt::LeftButton);
        };
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);

        // One value was taken, right after the scan ended, and the pointer was still busy because
        // the run was still going.
        QCOMPARE(afterScan, QList<int>{kPointerBusy});
        QVERIFY2(program.ui.messages.isEmpty(), qPrintable(program.ui.messages.value(0).text));
        // Four entries are the three listed files plus d.tga from the scan. The Clear List click
        // made during the run left the list as it was.
        QCOMPARE(program.mainWindow.fileList().count(), 4);
        // Only the three files listed at the click were started, and each start saw the pointer
        // value 11.
        QCOMPARE(program.starter.pointers, QList<int>({11, 11, 11}));
        QCOMPARE(program.mainWindow.pointer().value(), int(kPointerDefault));
        const QTreeWidget& list = *program.flow->results()->resultList();
        QCOMPARE(list.topLevelItemCount(), 3);
        for (int k = 0; k < 3; ++k)
            QVERIFY2(row(list, k)[2] != "Fail to reduce", qPrintable(row(list, k).join('|')));
    }

    void failedRowsCarryTheConvertersReason() {
        Program program;
        const QString in = program.inputs.path();
        WriteBytes(in + "/good.tga", MakeTga(16, 16, 3, 1));
        WriteBytes(in + "/notes.tga", "This is no picture at all.\n");
        QDir().mkpath(in + "/folder.tga");
        const QStringList inputs = {in + "/good.tga", in + "/notes.tga", in + "/gone.tga",
                                    in + "/folder.tga"};
        for (const QString& input : inputs)
            program.mainWindow.fileList().add(input);
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);

        const QTreeWidget& list = *program.flow->results()->resultList();
        QCOMPARE(list.topLevelItemCount(), 4);
        // Indexed like inputs. Row 0 is the good file and carries no tooltip.
        const QStringList causes = {QString(), "not a supported TGA image",
                                    "No such file or directory", "not a regular file"};
        for (int k = 0; k < 4; ++k) {
            const QTreeWidgetItem& item = *list.topLevelItem(k);
            QCOMPARE(item.columnCount(), 3);
            // Only row 0 reduced; the text file, the missing file and the folder all fail.
            QCOMPARE(item.text(2) == "Fail to reduce", k > 0);
            for (int column = 0; column < 3; ++column) {
                const QString tip = item.toolTip(column);
                if (k == 0) {
                    QCOMPARE(tip, QString());
                    continue;
                }
                // One line, from the converter, naming the file and the cause.
                QVERIFY2(tip.contains(inputs[k]) && tip.contains(causes[k]) && !tip.contains('\n'),
                         qPrintable(tip));
            }
        }
    }

    void emptyListOnlySaysSo() {
        Program program;
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);
        // The empty list yields one plain OK message and nothing else.
        QCOMPARE(program.ui.messages.size(), 1);
        QCOMPARE(program.ui.messages[0].text, QStringLiteral("No files added."));
        QCOMPARE(program.ui.messages[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(program.ui.messages[0].icon, MessageIcon::None);
        QCOMPARE(program.ui.messages[0].buttons, MessageButtons::Ok);
        QCOMPARE(program.flow->results(), nullptr);
        QVERIFY(program.starter.programs.isEmpty());
        QVERIFY(program.mainWindow.isVisible());
        // No run folder was created for an empty list.
        QCOMPARE(program.tempEntries(), QStringList());
    }

    void reducesEveryListedFile() {
        Program program;
        const QString in = program.inputs.path();
        const QByteArray plain = MakeTga(64, 64, 3, 1); // 12,306 bytes
        const QByteArray odd = MakeTga(300, 7, 4, 2);
        const QString plainPath = in + "/plain.tga";
        // A name the converter could take for options, with what quoting must keep
        // together; Windows allows no double quote in a name.
#ifdef Q_OS_WIN
        const QString oddName = QStringLiteral("-o 'quoted' name.TGA");
#else
        const QString oddName = QStringLiteral("-o \"quoted\" name.TGA");
#endif
        // The odd name also sits in a folder whose name has a space, so the path needs quoting in
        // two places.
        const QString oddPath = in + "/my pics/" + oddName;
        const QString textPath = in + "/notes.tga";
        const QString noDotPath = in + "/README";
        WriteBytes(plainPath, plain);
        WriteBytes(oddPath, odd);
        WriteBytes(textPath, "This is no picture at all.\n");
        // README holds the same valid TGA bytes as plain.tga, yet it fails, because it has no
        // extension to reduce into.
        WriteBytes(noDotPath, plain);
        // A list item that begins with "-" reaches the converter as its input, not as an
        // option: the program runs in the inputs' folder and names the file relatively.
        WriteBytes(in + "/-c 2 -o x.tga", odd);
        // The working folder becomes the inputs folder so that the relative list entry "-c 2 -o
        // x.tga" resolves. The scope guard restores it even when a failing QCOMPARE returns early.
        const QString previousFolder = QDir::currentPath();
        QDir::setCurrent(in);
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
        // Nine inputs mix a relative name, plain and odd names, corpus files, a text file, a
        // missing file and a file with no dot.
        const QStringList inputs = {
            "-c 2 -o x.tga",
            plainPath,
            corpus("image-rs/testsuite/utc24.tga"),
            corpus("image-rs/regression/overfull-image.tga"),
            textPath,
            oddPath,
            in + "/gone.tga",
            noDotPath,
            corpus("pillow/200x32_la_bl_rle.tga"),
        };
        for (const QString& input : inputs)
            program.mainWindow.fileList().add(input);

        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);

        QVERIFY2(program.ui.messages.isEmpty(), qPrintable(program.ui.messages.value(0).text));
        ResultsWindow* resultsWindow = program.flow->results();
        QVERIFY(resultsWindow);
        QVERIFY(resultsWindow->isVisible());
        QVERIFY(!program.mainWindow.isVisible());
        // Once the run is over, the main window's bar and pointer are back at rest behind the
        // results window.
        QCOMPARE(program.mainWindow.progressBar()->position(), 0.0);
        QCOMPARE(program.mainWindow.progressBar()->caption(), QStringLiteral("Progress Bar"));
        QCOMPARE(program.mainWindow.pointer().value(), 0);
        // The file list is kept after a run.
        QCOMPARE(program.mainWindow.fileList().count(), inputs.size());

        // The private folder: the only thing in the temporary folder, owner-only, without
        // the converter once the run is over, holding the working files.
        const QString folder = resultsWindow->runFolderPath();
        // The temporary folder holds exactly one entry, the run folder.
        QCOMPARE(program.tempEntries(), QStringList{QFileInfo(folder).fileName()});
#ifndef Q_OS_WIN
        // On Windows the mode has no group or others: there the folder is private by the
        // access list it takes from the user's own TEMP, which wine does not keep.
        QCOMPARE(QFile::permissions(folder) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
        // The converter copy is removed from the run folder once the run ends.
        QVERIFY(!QFileInfo::exists(folder + "/" + ConverterFileName()));

        // Every file went to the converter placed in that folder, hidden, with the working
        // file and the input as plain arguments.
        QCOMPARE(program.starter.programs,
                 QStringList(inputs.size(), folder + "/" + ConverterFileName()));
        const QStringList workingFiles = resultsWindow->run().workingFiles();
        QCOMPARE(workingFiles.size(), inputs.size());
        QCOMPARE(resultsWindow->run().inputs(), inputs);
        for (int k = 0; k < inputs.size(); ++k) {
            // The argument list ends with the input, so a name that starts with "-" is still read
            // as the input.
            QCOMPARE(program.starter.argumentLists[k],
                     QStringList({"-c", "1", "-o", workingFiles[k], inputs[k]}));
            QCOMPARE(program.starter.windowStyles[k], 0);
            QCOMPARE(program.starter.captions[k], "Processing: " + QFileInfo(inputs[k]).fileName());
            // Position is set before each start. With nine inputs the first start sees 100/9,
            // about 11.1, and the ninth sees 100.
            QCOMPARE(program.starter.positions[k], (k + 1) * 100.0 / inputs.size());
            // Every start saw the pointer value 11.
            QCOMPARE(program.starter.pointers[k], 11);
        }

        const QRegularExpression working("^qarnel[1-9]{8}\\.(.*)$");
        // All working names differ, so no two inputs share a working file.
        QCOMPARE(QSet<QString>(workingFiles.begin(), workingFiles.end()).size(), inputs.size());
        for (int k = 0; k < inputs.size(); ++k) {
            const QString path = workingFiles[k];
            QVERIFY2(path.startsWith(folder + "/"), qPrintable(path));
            const auto match = working.match(path.mid(folder.size() + 1));
            QVERIFY2(match.hasMatch(), qPrintable(path));
            // The captured extension is the input's text after its last dot; for example "-o
            // \"quoted\" name.TGA" gives "TGA".
            QCOMPARE(match.captured(1), inputs[k].mid(inputs[k].lastIndexOf('.') + 1));
        }

        QTreeWidget& list = *resultsWindow->resultList();
        QCOMPARE(list.columnCount(), 3);
        QCOMPARE(list.topLevelItemCount(), inputs.size());
        // Only these five names reduce. overfull-image, notes, gone and README fail.
        const QStringList reduced = {"-c 2 -o x.tga", "plain.tga", "utc24.tga", oddName,
                                     "200x32_la_bl_rle.tga"};
        for (int k = 0; k < inputs.size(); ++k) {
            const QStringList cells = row(list, k);
            QCOMPARE(cells[0], QFileInfo(inputs[k]).fileName());
            const QString workingPath = workingFiles[k];
            if (reduced.contains(cells[0])) {
                const QByteArray before = ReadBytes(inputs[k]);
                const QByteArray after = ReadBytes(workingPath);
                // The "Size After" cell is the working file's size in the English format.
                QCOMPARE(cells[2], FormatFileSize(after.size(), kEnglish));
                const TgaPixels a = DecodeTga(before);
                const TgaPixels b = DecodeTga(after);
                QVERIFY(a.ok && b.ok);
                // In TGA, setting bit 8 turns an uncompressed image type into its run-length one,
                // for example 2 into 10. Size, depth and pixels must stay identical.
                QCOMPARE(b.type, a.type | 8);
                QCOMPARE(b.width, a.width);
                QCOMPARE(b.height, a.height);
                QCOMPARE(b.depth, a.depth);
                QCOMPARE(b.pixels, a.pixels);
            } else {
                QCOMPARE(cells[2], QStringLiteral("Fail to reduce"));
                QVERIFY(!QFileInfo::exists(workingPath));
            }
        }
        // Compares only the first two cells. 12,306 bytes shows as "12 KB".
        QCOMPARE(row(list, 1), QStringList({"plain.tga", "12 KB", row(list, 1)[2]}));
        QVERIFY(ReadBytes(workingFiles[1]).size() < plain.size());
        // "This is no picture at all.\n" is 27 bytes.
        QCOMPARE(row(list, 4), QStringList({"notes.tga", "27 Bytes", "Fail to reduce"}));
        // 8,418 bytes rounds to "8 KB".
        QCOMPARE(row(list, 5)[1], QStringLiteral("8 KB")); // 8,418 bytes
        // A missing file has no size before, so its middle cell is empty.
        QCOMPARE(row(list, 6), QStringList({"gone.tga", "", "Fail to reduce"}));
        // No "." in the name: the whole path is the extension, which names no file.
        QCOMPARE(row(list, 7), QStringList({"README", "12 KB", "Fail to reduce"}));
        // "qarnel", eight digits and a dot make 15 characters, so what follows in the working
        // file's name is README's whole path.
        QCOMPARE(workingFiles[7].mid(folder.size() + 1 + 15), noDotPath);

        // Nothing else came into being in the private folder.
        QStringList expected;
        for (int k = 0; k < inputs.size(); ++k) {
            if (reduced.contains(row(list, k)[0]))
                expected << QFileInfo(workingFiles[k]).fileName();
        }
        expected.sort();
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                        QDir::Name),
                 expected);

        // The results window goes with the program, and the private folder with it.
        program.flow.reset();
        QCOMPARE(program.tempEntries(), QStringList());
    }

    void secondClickDuringARunIsDropped() {
        Program program;
        const QString path = program.inputs.path() + "/a.tga";
        WriteBytes(path, MakeTga(8, 8, 3, 3));
        program.mainWindow.fileList().add(path);
        program.mainWindow.fileList().add(path);
        // Clicks Start again at every start and checks that the run is still going.
        program.starter.duringStart = [&](int) {
            QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);
            QVERIFY(program.flow->state().running());
        };
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);
        // Two starts for the two entries; the two extra clicks started nothing.
        QCOMPARE(program.starter.programs.size(), 2);
        QCOMPARE(program.flow->results()->resultList()->topLevelItemCount(), 2);
        QVERIFY(!program.flow->state().running());
        QVERIFY(program.ui.messages.isEmpty());
    }

    void quittingMidRunStopsAndLeavesNothing() {
        Program program;
        const QString path = program.inputs.path() + "/a.tga";
        WriteBytes(path, MakeTga(8, 8, 3, 4));
        for (int i = 0; i < 4; ++i)
            program.mainWindow.fileList().add(path);
        program.starter.duringStart = [&](int started) {
            // Closing the main window during the second start requests a quit.
            if (started == 2)
                program.mainWindow.close();
        };
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);
        QVERIFY(QuitRequested());
        // The third and fourth entries were never started.
        QCOMPARE(program.starter.programs.size(), 2);
        QVERIFY(program.ui.messages.isEmpty());
        QVERIFY(!program.flow->results()->isVisible());
        program.flow.reset();
        QCOMPARE(program.tempEntries(), QStringList());
    }

    void noexecTempStillReducesWithTheWorkingFilesInIt() {
        // A small mount that forbids executing files; the test is skipped where one cannot be
        // mounted.
        SmallFileSystem noexec({QStringLiteral("size=64m"), QStringLiteral("noexec")});
        if (!noexec.mounted())
            QSKIP(qPrintable(noexec.reason()));
        Program program;
        // TEMP is repointed after Program is built but before Start, so this run's folder is made
        // on the noexec mount.
        qputenv("TEMP", noexec.path().toLocal8Bit());
        const QString path = program.inputs.path() + "/a.tga";
        WriteBytes(path, MakeTga(64, 64, 3, 5));
        program.mainWindow.fileList().add(path);
        program.mainWindow.fileList().add(path);
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);

        QVERIFY(program.ui.messages.isEmpty());
        const ResultsWindow* results = program.flow->results();
        QCOMPARE(results->resultList()->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(row(*results->resultList(), i)[2] != QLatin1String("Fail to reduce"));
            const QString working = results->run().rows[i].workingFile;
            QVERIFY2(working.startsWith(noexec.path() + "/tarnwick-"), qPrintable(working));
            QVERIFY(QFileInfo(working).size() > 0);
        }
        // The converter is not run from the noexec mount, which forbids executing it, while the
        // working files still go there.
        QVERIFY(!program.starter.programs[0].startsWith(noexec.path()));
        program.flow.reset();
        QCOMPARE(QDir(noexec.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void captionsReachTheBarPacedAndTheEndAtOnce() {
        Program program;
        // Rebuilt without the last argument, so captions reach the bar at the flow's paced
        // interval instead of all at once.
        program.flow =
            std::make_unique<ReductionFlow>(program.context, program.mainWindow, program.starter);
        const QString path = program.inputs.path() + "/a.tga";
        WriteBytes(path, MakeTga(8, 8, 3, 7));
        for (int i = 0; i < 3; ++i)
            program.mainWindow.fileList().add(path);
        QStringList shownAfterAWhile;
        program.starter.duringStart = [&](int) {
            // Waiting two intervals gives the paced caption time to reach the bar while the
            // converter runs.
            QTest::qWait(2 * ReductionFlow::kProgressIntervalMs);
            shownAfterAWhile << program.mainWindow.progressBar()->caption();
        };
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);
        QCOMPARE(shownAfterAWhile, QStringList(3, "Processing: a.tga"));
        // The first file's caption and its bar position are on screen together when its
        // converter starts: never the resting caption beside a full bar.
        QCOMPARE(program.starter.captions.first(), QStringLiteral("Processing: a.tga"));
        // With three files, the first start already sees the bar at 100/3.
        QCOMPARE(program.starter.positions.first(), 100.0 / 3);
        QCOMPARE(program.mainWindow.progressBar()->caption(), QStringLiteral("Progress Bar"));
        QCOMPARE(program.mainWindow.progressBar()->position(), 0.0);
    }

    void secondRunShowsOnlyItsOwnRows() {
        Program program;
        const QString a = program.inputs.path() + "/a.tga";
        const QString b = program.inputs.path() + "/b.tga";
        WriteBytes(a, MakeTga(8, 8, 3, 5));
        WriteBytes(b, MakeTga(9, 9, 3, 6));
        program.mainWindow.fileList().add(a);
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);
        ResultsWindow* resultsWindow = program.flow->results();
        const QString firstFolder = resultsWindow->runFolderPath();
        resultsWindow->outputFolderEdit()->setText("/somewhere/");
        resultsWindow->hide();
        program.mainWindow.show();

        program.mainWindow.fileList().add(b);
        QTest::mouseClick(program.mainWindow.startButton(), Qt::LeftButton);
        // The second run reuses the same results window.
        QCOMPARE(program.flow->results(), resultsWindow);
        QCOMPARE(resultsWindow->resultList()->columnCount(), 3);
        // Two rows, a and b, because a stayed in the file list; nothing is carried over from the
        // first run's row.
        QCOMPARE(resultsWindow->resultList()->topLevelItemCount(), 2);
        QCOMPARE(resultsWindow->run().workingFiles().size(), 2);
        // The output folder typed between the runs survives the second run.
        QCOMPARE(resultsWindow->outputFolderEdit()->text(), QStringLiteral("/somewhere/"));
        // Each run gets a fresh run folder.
        QVERIFY(resultsWindow->runFolderPath() != firstFolder);
        QVERIFY(program.ui.messages.isEmpty());
    }
};

QTEST_MAIN(StartReducingTest)
#include "tst_startreducing.moc"
