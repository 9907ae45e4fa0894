/*
 * Tests ReduceList, which places a working copy of each listed file under a drawn name in a
 * private folder inside TEMP, runs a converter on it and hands back per-file results, and also
 * tests IsNormalFile, which decides what counts as an input. Run points TEMP at a fresh temporary
 * folder and fixes the locale. It builds a ListReductionHost from a plain list, a recording
 * progress bar, a recording pointer callback, the system process starter and a digit source, and
 * go() stores the returned RunResults. Cases check the result rows, working files, progress
 * history, pointer values and message boxes.
 */
#include "RecordingProgress.h"
#include "ScriptedUi.h"
#include "SmallFileSystem.h"
#include "SymbolicLink.h"
#include "TgaFiles.h"
#include "common/ApplicationError.h"
#include "common/FileSizes.h"
#include "common/Paths.h"
#include "filelist/ListEditing.h"
#include "reduce/ConverterImage.h"
#include "reduce/ListReduction.h"
#include "reduce/RunAndWait.h"
#include "reduce/RunFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace tarnwick::common;
using namespace tarnwick::reduce;

namespace {
class PlainList final : public FileList {
public:
    int count() const override { return static_cast<int>(items.size()); }
    // Items are numbered from 1; value() returns an empty string outside the list.
    QString itemText(int index) const override { return items.value(index - 1); }
    void add(const QString& text) override { items << text; }
    QStringList items;
};

struct Run {
    Run() {
        // TEMP is set here and unset in the destructor, so each case starts from its own empty
        // temporary folder. The fixed locale keeps formatted sizes such as "66 Bytes" comparable
        // as text.
        qputenv("TEMP", temp.path().toLocal8Bit());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~Run() { qunsetenv("TEMP"); }

    void go() {
        // The pointer callback records every value it receives, and the digit source calls
        // nextDigit, which a case may replace before go().
        ListReductionHost host{ui,
                               QStringLiteral("Tarnwick"),
                               list,
                               bar,
                               [this](int value) { pointers << value; },
                               SystemProcessStarter(),
                               LoadConverterImage,
                               [this] { return nextDigit(); }};
        handedBack = ReduceList(host);
    }
    // The run's rows as the results window shows them: name, size before, size after.
    QList<QStringList> rows() const {
        QList<QStringList> shown;
        for (const RunRow& row : results().rows)
            shown.append({FileNamePart(row.input), FormatFileSize(row.sizeBefore),
                          row.reduced() ? FormatFileSize(*row.sizeAfter) : "Fail to reduce"});
        return shown;
    }
    // Dereferences the stored result, so it is valid only after go() or a direct ReduceList call
    // has filled handedBack.
    const RunResults& results() const { return *handedBack; }

    QTemporaryDir temp;
    QTemporaryDir inputs;
    ScriptedUi ui;
    PlainList list;
    RecordingProgress bar;
    std::optional<RunResults> handedBack;
    QList<int> pointers;
    std::function<int()> nextDigit = [] { return 5; };
};

// The fixed location text that every report from the run carries; cases append the step after it.
const QString kLocation = QStringLiteral("in Pellmoor2021/08/31.Form1.PushButton2_Click ");
} // namespace

class BatchRunTest : public QObject {
    Q_OBJECT
private slots:
    void onlyAPlainVisibleFileIsANormalFile() {
        QTemporaryDir dir;
        const QString plain = dir.filePath("out.tga");
        WriteBytes(plain, QByteArray(10, 'x'));
        const QString hidden = dir.filePath(".out.tga");
        WriteBytes(hidden, QByteArray(10, 'x'));
        QVERIFY(QDir(dir.path()).mkdir("folder.tga"));

        // Only the plain, visible file passes. A dot-named file, a folder, a missing path and an
        // empty path do not.
        QVERIFY(IsNormalFile(plain));
        QVERIFY(!IsNormalFile(hidden));
        QVERIFY(!IsNormalFile(dir.filePath("folder.tga")));
        QVERIFY(!IsNormalFile(dir.filePath("missing.tga")));
        QVERIFY(!IsNormalFile(QString()));

        const QString linked = dir.filePath("link.tga");
        const QString dangling = dir.filePath("dangling.tga");
        const bool made =
            MakeSymbolicLink(plain, linked) && MakeSymbolicLink(dir.filePath("gone.tga"), dangling);
#ifdef Q_OS_WIN
        // On Windows, making symbolic links may be refused, so the link checks are skipped there.
        if (!made)
            QSKIP("the system refuses symbolic links here (wine has none; Windows only with "
                  "developer mode or the right to make them)");
#endif
        QVERIFY(made);
        // A link fails even when it points at a normal file, as does a link whose target is gone.
        QVERIFY(!IsNormalFile(linked));
        QVERIFY(!IsNormalFile(dangling));
    }

    void takenWorkingNameIsDrawnAgain() {
        Run run;
        const QString input = run.inputs.filePath("Wall.TGA");
        WriteBytes(input, MakeTga(16, 16, 3, 1));
        run.list.add(input);
        // The first name drawn is taken already: something sits there that must survive.
        QString taken;
        int drawn = 0;
        run.nextDigit = [&] {
            if (drawn == 0) {
                // The run's private folder is the only thing in the temporary folder.
                const QStringList made =
                    QDir(run.temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
                // The first draw plants a file at the name that eight 1s form in the run's private
                // folder.
                taken = run.temp.filePath(made.value(0)) + "/qarnel11111111.TGA";
                WriteBytes(taken, "keep me");
            }
            // The first eight draws give 1 and the rest give 2, so the first name is 11111111 and
            // the second 22222222.
            return drawn++ < 8 ? 1 : 2;
        };
        run.go();

        // 16 draws means two names of eight digits each: the first was taken and was drawn again.
        QCOMPARE(drawn, 16);
        const QString folder = run.results().folderPath();
        QCOMPARE(run.results().workingFiles(), QStringList{folder + "/qarnel22222222.TGA"});
        // The planted file keeps its content, and the working copy decodes to the input's pixels.
        QCOMPARE(ReadBytes(taken), QByteArray("keep me"));
        QCOMPARE(DecodeTga(ReadBytes(run.results().rows[0].workingFile)).pixels,
                 DecodeTga(ReadBytes(input)).pixels);
        QCOMPARE(run.rows()[0][0], QStringLiteral("Wall.TGA"));
        QVERIFY(run.ui.messages.isEmpty());
    }

    void backslashNameIsOneFileBesideTheNameAfterIt() {
        // On other systems a backslash is an ordinary character in a file name.
        if (NativePathStyle() != PathStyle::Posix)
            QSKIP("a backslash separates folders on Windows");
        Run run;
        const QString odd = run.inputs.filePath(R"(back\slash.tga)");
        const QString plain = run.inputs.filePath("slash.tga");
        WriteBytes(odd, MakeTga(4, 4, 3, 5));
        WriteBytes(plain, MakeTga(6, 6, 3, 6));
        run.list.add(odd);
        run.list.add(plain);
        int digit = 0;
        // The digit is 1 for draws 0–7, 2 for draws 8–15 and so on, cycling through 1–9, so
        // successive files get different names.
        run.nextDigit = [&] { return 1 + (digit++ / 8) % 9; };
        run.go();

        QCOMPARE(run.results().inputs(), QStringList({odd, plain}));
        // The name column keeps the whole backslash name instead of splitting it, and its row
        // stays apart from slash.tga.
        QCOMPARE(run.rows()[0].mid(0, 2), QStringList({R"(back\slash.tga)", "66 Bytes"}));
        QVERIFY(run.results().rows[0].reduced());
        QVERIFY(run.results().rows[1].reduced());
        QCOMPARE(run.rows()[1][0], QStringLiteral("slash.tga"));
        QCOMPARE(run.bar.captions.first(), QStringLiteral(R"(Processing: back\slash.tga)"));
        QVERIFY(run.ui.messages.isEmpty());
    }

    void listEmptiedMidRunIsReportedNotDividedByZero() {
        Run run;
        for (const char* name : {"a.tga", "b.tga"}) {
            WriteBytes(run.inputs.filePath(name), MakeTga(4, 4, 3, 1));
            run.list.add(run.inputs.filePath(name));
        }
        // "Clear List" waiting in the queue runs at the first pump, before the busy
        // pointer shows.
        QTimer::singleShot(0, [&] { run.list.items.clear(); });
        run.go();

        QStringList steps;
        for (const ShownMessage& box : run.ui.messages)
            steps << box.text.section(QStringLiteral("at line "), 1).section('\r', 0, 0);
        QCOMPARE(steps, QStringList({"114", "116"}));
        QVERIFY(run.ui.messages[1].text.startsWith(QStringLiteral("Division by zero\r\n")));
        // No progress value becomes infinite or NaN, the bar rests at 0, and results are still
        // handed back.
        for (const double position : run.bar.positions)
            QVERIFY(std::isfinite(position));
        QCOMPARE(run.bar.positions.last(), 0.0);
        QVERIFY(run.handedBack.has_value());
    }

    void progressAndPointerThroughTheRun() {
        Run run;
        const QString input = run.inputs.filePath("a.tga");
        WriteBytes(input, MakeTga(4, 4, 3, 2));
        for (int i = 0; i < 3; ++i)
            run.list.add(input);
        int digit = 0;
        run.nextDigit = [&] { return 1 + (digit++ / 8) % 9; };
        run.go();

        // With three files the bar moves in thirds and is then reset to 0.
        QCOMPARE(run.bar.positions, QList<double>({1.0 / 3 * 100, 2.0 / 3 * 100, 100, 0}));
        // Per file: its caption, and again after the wait; then the resting caption.
        QCOMPARE(run.bar.captions,
                 QStringList({"Processing: a.tga", "Processing: a.tga", "Processing: a.tga",
                              "Processing: a.tga", "Processing: a.tga", "Processing: a.tga",
                              "Progress Bar"}));
        // With three files the callback sees 11 three times and then 0.
        QCOMPARE(run.pointers, QList<int>({11, 11, 11, 0}));
        QVERIFY(run.handedBack.has_value());
        QCOMPARE(run.rows().size(), 3);
        for (const QStringList& row : run.rows())
            QCOMPARE(row.mid(0, 2), QStringList({"a.tga", "66 Bytes"}));
    }

    void temporaryFolderThatCannotHoldTheRun() {
        Run run;
        // TEMP names a folder that does not exist inside the run's own temporary folder.
        qputenv("TEMP", run.temp.filePath("missing").toLocal8Bit());
        const QString input = run.inputs.filePath("a.tga");
        WriteBytes(input, MakeTga(4, 4, 3, 3));
        run.list.add(input);
        run.list.add(input);
        run.go();

        // One report for the converter that could not be placed; the run goes on and
        // every file fails without anything being written anywhere.
        QCOMPARE(run.ui.messages.size(), 1);
        QVERIFY(run.ui.messages[0].text.contains(kLocation + "at line 108\r\r"));
        QCOMPARE(run.ui.messages[0].title, QStringLiteral("Application Error"));
        QCOMPARE(run.rows().size(), 2);
        QCOMPARE(run.rows()[0], QStringList({"a.tga", "66 Bytes", "Fail to reduce"}));
        QCOMPARE(run.rows()[1], QStringList({"a.tga", "66 Bytes", "Fail to reduce"}));
        // Every row failed without a working file, so each working file is an empty string.
        QCOMPARE(run.results().workingFiles(), QStringList({QString(), QString()}));
        QVERIFY(run.handedBack.has_value());
        // The real temporary folder stays empty, so no private folder was made there either.
        QCOMPARE(QDir(run.temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void temporaryFolderProblemsNameTempAndTheCause_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("description");
        QTest::newRow("missing") << "missing"
                                 << "Cannot make a working folder in TEMP (\"%1\"): it does not "
                                    "exist";
        QTest::newRow("a file") << "file"
                                << "Cannot make a working folder in TEMP (\"%1\"): it is a "
                                   "file, not a folder";
        QTest::newRow("too small") << "small"
                                   << "Cannot write the converter into TEMP (\"%1\"): No space "
                                      "left on device";
    }
    void temporaryFolderProblemsNameTempAndTheCause() {
        QFETCH(QString, kind);
        QFETCH(QString, description);
        Run run;
        // The small file system is set up for every row but used only by "small", which is
        // skipped, with the reason given, when it cannot be mounted.
        SmallFileSystem small({QStringLiteral("size=64k")});
        QString temp = run.temp.filePath(kind);
        if (kind == "file")
            WriteBytes(temp, "not a folder");
        if (kind == "small") {
            if (!small.mounted())
                QSKIP(qPrintable(small.reason()));
            temp = small.path();
        }
        qputenv("TEMP", temp.toLocal8Bit());
        const QString input = run.inputs.filePath("a.tga");
        WriteBytes(input, MakeTga(4, 4, 3, 3));
        run.list.add(input);
        run.go();

        QCOMPARE(run.ui.messages.size(), 1);
        const QString text = run.ui.messages[0].text;
        // Named as the user writes it.
        QVERIFY2(text.startsWith(description.arg(QDir::toNativeSeparators(temp)) + "\r\n"),
                 qPrintable(text));
        QVERIFY2(text.contains(kLocation + "at line 108\r\r"), qPrintable(text));
    }

    void missingConverterImageFailsEveryFile() {
        Run run;
        const QString input = run.inputs.filePath("a.tga");
        WriteBytes(input, MakeTga(4, 4, 3, 4));
        run.list.add(input);
        // The host is built by hand so that loading the converter image throws.
        ListReductionHost host{run.ui,
                               QStringLiteral("Tarnwick"),
                               run.list,
                               run.bar,
                               [](int) {},
                               SystemProcessStarter(),
                               []() -> QByteArray { throw ApplicationError("Resource not found"); },
                               [] { return 3; }};
        run.handedBack = ReduceList(host);
        QCOMPARE(run.ui.messages.size(), 1);
        // One report, for the step that loads the image, and every file fails.
        QVERIFY(run.ui.messages[0].text.startsWith("Resource not found\r\n" + kLocation +
                                                   "at line 106\r\r"));
        QCOMPARE(run.rows()[0][2], QStringLiteral("Fail to reduce"));
        // An empty converter file was placed and could not run; it is gone at the end.
        QVERIFY(!QFileInfo::exists(run.results().folderPath() + "/" + ConverterFileName()));
    }
};

QTEST_GUILESS_MAIN(BatchRunTest)
#include "tst_listreduction.moc"
