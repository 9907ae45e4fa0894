/*
 * Tests RunAndWait, which starts a program, waits for it in ticks of 100 ms and returns its exit
 * code, while driving an optional progress bar and honouring quit requests. ScriptedStarter and
 * ScriptedProcess stand in for real processes, so hundreds of ticks pass without waiting while the
 * program, arguments, window style and number of waits are recorded. The later tests start a real
 * sleeper program instead. From the 50th tick the caption gains a counter and the position creeps
 * upward, and CreepPosition computes that position on its own.
 */
#include "RecordingProgress.h"
#include "common/Quit.h"
#include "reduce/RunAndWait.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarnwick::common;
using namespace tarnwick::reduce;

namespace {
// SLEEPER_PATH is given by the build. From its uses here, the sleeper takes a duration and an exit
// code: "700" "0" lasts at least 700 ms, and "30" "7" ends with 7.
const QString kSleeper = QStringLiteral(SLEEPER_PATH);

// A process that ends after a given number of waits, without any real waiting, so the
// tick rhythm can be followed over hundreds of ticks.
class ScriptedProcess final : public ChildProcess {
public:
    ScriptedProcess(int endsAfterWaits, int exitCode, int& waits)
        : endsAfter_(endsAfterWaits), exitCode_(exitCode), waits_(waits) {}
    // The waits counter lives in the starter and is shared by reference, so the test can read how
    // many waits the run made after the process object is gone.
    bool running() override { return waits_ < endsAfter_; }
    int exitCode() const override { return exitCode_; }
    void waitForEnd(int milliseconds) override {
        // Every wait must ask for 100 ms, which is the tick length that all the counts below are
        // measured in.
        QCOMPARE(milliseconds, 100);
        ++waits_;
    }
    void kill() override { killed = true; }
    bool killed = false;

private:
    int endsAfter_;
    int exitCode_;
    int& waits_;
};

class ScriptedStarter final : public ProcessStarter {
public:
    std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments,
                                        int windowStyle, int&) override {
        this->program = program;
        this->arguments = arguments;
        this->windowStyle = windowStyle;
        // Each start hands out a fresh scripted process tied to this starter's waits counter.
        return std::make_unique<ScriptedProcess>(endsAfterWaits, exitCode, waits);
    }
    int endsAfterWaits = 0;
    int exitCode = 0;
    int waits = 0;
    QString program;
    QStringList arguments;
    // -1 means start was never called, and it lies outside the 0 to 6 range the window style rows
    // use.
    int windowStyle = -1;
};
} // namespace

class RunAndWaitTest : public QObject {
    Q_OBJECT
private slots:
    void windowStyle_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("used");
        QTest::newRow("hidden") << 0 << true << 0;
        QTest::newRow("largest") << 6 << true << 6;
        // A missing style and any value outside 0 to 6 are all expected to become 6.
        QTest::newRow("missing") << 0 << false << 6;
        QTest::newRow("below range") << -1 << true << 6;
        QTest::newRow("above range") << 7 << true << 6;
    }
    void windowStyle() {
        QFETCH(int, given);
        QFETCH(bool, present);
        QFETCH(int, used);
        ScriptedStarter starter;
        RunAndWait("p", {}, present ? std::optional<int>(given) : std::nullopt, nullptr, {}, 0, 1,
                   starter);
        QCOMPARE(starter.windowStyle, used);
    }

    void processEndedAtTheFirstSampleTakesOneTick() {
        ScriptedStarter starter;
        starter.exitCode = 5;
        RecordingProgress bar;
        // A process already ended at the first sample costs one wait, leaves the caption as given
        // and never moves the position, and its exit code 5 is returned.
        QCOMPARE(RunAndWait("p", {"a b", "-c"}, 0, &bar, "Processing: a.tga", 50, 2, starter), 5);
        QCOMPARE(starter.program, QStringLiteral("p"));
        QCOMPARE(starter.arguments, QStringList({"a b", "-c"}));
        QCOMPARE(starter.waits, 1);
        QCOMPARE(bar.captions, QStringList{"Processing: a.tga"});
        QVERIFY(bar.positions.isEmpty());
    }

    void counterShowsFromTheFiftiethTick() {
        ScriptedStarter starter;
        // Running at the samples of ticks 1 to 52, ended at the sample of tick 53.
        starter.endsAfterWaits = 52;
        RecordingProgress bar;
        QCOMPARE(RunAndWait("p", {}, 0, &bar, "Processing: sky.tga", 100, 1, starter), 0);
        QCOMPARE(starter.waits, 53);
        // Ticks 50 to 53 show counter values 0 to 3, and then the plain caption comes back. The
        // single position, 100, is the start value set at tick 50.
        QCOMPARE(bar.captions,
                 QStringList({"Processing: sky.tga, Please wait.. 0",
                              "Processing: sky.tga, Please wait.. 1",
                              "Processing: sky.tga, Please wait.. 2",
                              "Processing: sky.tga, Please wait.. 3", "Processing: sky.tga"}));
        QCOMPARE(bar.positions, QList<double>{100});
    }

    void emptyBaseCaptionCountsAloneAndEndsAtProgressBar() {
        ScriptedStarter starter;
        starter.endsAfterWaits = 50;
        RecordingProgress bar;
        // With an empty caption the counter stands alone, and the closing caption is "Progress
        // Bar". Fifty running samples give ticks 50 and 51, so the counter shows 0 and 1.
        RunAndWait("p", {}, 0, &bar, "", 0, 1, starter);
        QCOMPARE(bar.captions, QStringList({"Please wait.. 0", "Please wait.. 1", "Progress Bar"}));
    }

    void withoutABarItOnlyWaits() {
        ScriptedStarter starter;
        starter.endsAfterWaits = 300;
        // Without a bar the wait count follows the same rule: 300 running samples plus the one
        // that finds the process ended give 301.
        QCOMPARE(RunAndWait("p", {}, 0, nullptr, "x", 0, 1, starter), 0);
        QCOMPARE(starter.waits, 301);
    }

    void creep_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<double>>("positions"); // at ticks 50, 200, 350, ..., 1550
        // The rows fit a step of 10 divided by files, rounded (2.5 goes to 2 and 0.5 to 0), and a
        // limit of start plus 90 divided by files. For 1 file this gives 100 plus 10 per creep,
        // capped at 190; for 15 files, step 1 from 7 up to 7 + 6 = 13.
        QTest::newRow("1 file: step 10 up to 190")
            << 1 << 100 << QList<double>{100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 190};
        QTest::newRow("15 files: step 1 up to 13")
            << 15 << 7 << QList<double>{7, 8, 9, 10, 11, 12, 13, 13, 13, 13, 13};
        QTest::newRow("20 files: step 0, the bar stays")
            << 20 << 5 << QList<double>{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
        QTest::newRow("4 files: 2.5 rounds to step 2, limit 48")
            << 4 << 25 << QList<double>{25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45};
    }
    void creep() {
        QFETCH(int, files);
        QFETCH(int, start);
        QFETCH(QList<double>, positions);
        ScriptedStarter starter;
        // 1550 running samples mean 1551 waits, so creeps land at ticks 50, 200 and so on up to
        // 1550, giving eleven positions.
        starter.endsAfterWaits = 50 + 150 * 10;
        RecordingProgress bar;
        RunAndWait("p", {}, 0, &bar, "Processing: a.tga", start, files, starter);
        QCOMPARE(bar.positions, positions);
        // One caption per tick from the 50th to the 1551st, then the restored one.
        QCOMPARE(bar.captions.size(), 1502 + 1);
        QCOMPARE(bar.captions.last(), QStringLiteral("Processing: a.tga"));
    }

    void creepArithmetic_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("files");
        QTest::addColumn<double>("position"); // -1: not moved at this tick
        QTest::newRow("between creeps") << 149 << 0 << 1 << -1.0;
        // At w 450 with 3 files the step is 3, so 33 + 3 × 3 = 42. At w 3000 the same step would
        // reach 33 + 60, but it stops at the limit 33 + 30 = 63.
        QTest::newRow("3 files: step 3, limit 63, fractional share") << 150 * 3 << 33 << 3 << 42.0;
        QTest::newRow("3 files at the limit") << 150 * 20 << 33 << 3 << 63.0;
        QTest::newRow("no files: nothing to share") << 0 << 0 << 0 << -1.0;
    }
    void creepArithmetic() {
        QFETCH(int, w);
        QFETCH(int, start);
        QFETCH(int, files);
        QFETCH(double, position);
        const std::optional<double> got = CreepPosition(w, start, files);
        QCOMPARE(got.value_or(-1.0), position);
    }

    void missingProgramFailsAtOnce() {
        QTemporaryDir dir;
        RecordingProgress bar;
        QElapsedTimer clock;
        clock.start();
        // A missing program and a folder both fail to start. The result is kStartFailureBase plus
        // a code, no caption or position is shown, and the call returns well within 5 seconds.
        QCOMPARE(RunAndWait(dir.filePath("missing"), {}, 0, &bar, "x", 0, 1),
                 kStartFailureBase + 2);
        QVERIFY(bar.captions.isEmpty());
        QVERIFY(bar.positions.isEmpty());
        // A folder is no program.
        QCOMPARE(RunAndWait(dir.path(), {}, 0, &bar, "x", 0, 1), kStartFailureBase + 13);
        QVERIFY(bar.captions.isEmpty());
        QVERIFY(clock.elapsed() < 5000);
    }

    void realProcessExitCodeAndCaption() {
        RecordingProgress bar;
        // The sleeper's exit code 7 is returned as is, and the run ends before the counter would
        // start, so the only caption is the plain one set at the end.
        QCOMPARE(RunAndWait(kSleeper, {"30", "7"}, 0, &bar, "Processing: a.tga", 100, 1), 7);
        QCOMPARE(bar.captions, QStringList{"Processing: a.tga"});
    }

    void eventsArePumpedWhileWaiting() {
        int fired = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
        timer.start(20);
        RecordingProgress bar;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunAndWait(kSleeper, {"700", "0"}, 0, &bar, "x", 0, 1), 0);
        // 700 ms spans seven 100 ms ticks, so at least 6 firings of the 20 ms timer show that
        // events were handled during the wait, not only after it.
        QVERIFY(clock.elapsed() >= 700);
        // A timer every 20 ms gets its turn at least once per tick.
        QVERIFY2(fired >= 6, qPrintable(QString::number(fired)));
    }

    void quittingStopsTheProcess() {
        // The quit request comes from a timer, which can only fire if RunAndWait handles events
        // while it waits. The run must then end the long sleeper well within 10 seconds.
        QTimer::singleShot(200, [] { RequestQuit(); });
        QElapsedTimer clock;
        clock.start();
        RecordingProgress bar;
        RunAndWait(kSleeper, {"60000", "0"}, 0, &bar, "x", 0, 1);
        // Cleared before the check, because a failing check returns at once and would otherwise
        // leave the request set for later tests.
        ClearQuitRequest();
        QVERIFY(clock.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(RunAndWaitTest)
#include "tst_runandwait.moc"
