/*
 * Tests FlowState, which decides which user actions are allowed while a run or a save is under
 * way, by calling allows() from inside the callbacks handed to run() and save(). Each of run() and
 * save() sets its busy flag while its callback runs and emits runningChanged or savingChanged as
 * it begins and ends. A nested call of the same kind is refused with false and its callback never
 * runs. The table test fixes the answer for each action in four busy states and then checks that
 * all is allowed again afterwards. A request to leave the results window made during a save is
 * held and delivered once, as goBackAfterSave or closeResultsAfterSave, when the save ends.
 */
#include "common/FlowState.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarnwick::common;

using Action = FlowState::Action;

namespace {
// RunningAndSaving always nests the save inside the run; the helper builds no other order.
enum class Busy { Idle, Running, Saving, RunningAndSaving };

// Puts `state` into `busy` and asks it about `action` from inside, the way a click that
// arrives while a run or a save pumps events does.
bool AllowedWhile(FlowState& state, Busy busy, Action action) {
    // Stays false unless the lambda runs, so a callback that run() or save() drops reads as "not
    // allowed".
    bool allowed = false;
    const auto ask = [&] { allowed = state.allows(action); };
    switch (busy) {
    case Busy::Idle:
        ask();
        break;
    case Busy::Running:
        state.run(ask);
        break;
    case Busy::Saving:
        state.save(ask);
        break;
    case Busy::RunningAndSaving:
        // The save starts inside the run's callback, so ask() sees both flags set at once.
        state.run([&] { state.save(ask); });
        break;
    }
    return allowed;
}
} // namespace

class FlowStateTest : public QObject {
    Q_OBJECT
private slots:
    void answersWhatTheUserMayDoNow_data() {
        QTest::addColumn<Busy>("busy");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("allowed");
        struct Row {
            const char* name;
            Busy busy;
            Action action;
            bool allowed;
        };
        // The only denials are a second run, and, while saving, a second save or leaving the
        // results window; CloseMainWindow is allowed in every state.
        const Row rows[] = {
            {"idle: start reducing", Busy::Idle, Action::StartReducing, true},
            {"idle: add files", Busy::Idle, Action::AddFiles, true},
            {"idle: save", Busy::Idle, Action::SaveResults, true},
            {"idle: back", Busy::Idle, Action::GoBack, true},
            {"idle: close results", Busy::Idle, Action::CloseResults, true},
            {"idle: close main", Busy::Idle, Action::CloseMainWindow, true},
            // One run at a time; a folder scan may still add files meanwhile.
            {"running: start reducing", Busy::Running, Action::StartReducing, false},
            {"running: add files", Busy::Running, Action::AddFiles, true},
            {"running: save", Busy::Running, Action::SaveResults, true},
            {"running: back", Busy::Running, Action::GoBack, true},
            {"running: close results", Busy::Running, Action::CloseResults, true},
            {"running: close main", Busy::Running, Action::CloseMainWindow, true},
            // One save at a time, and the results window is left only once it ends.
            {"saving: start reducing", Busy::Saving, Action::StartReducing, true},
            {"saving: add files", Busy::Saving, Action::AddFiles, true},
            {"saving: save", Busy::Saving, Action::SaveResults, false},
            {"saving: back", Busy::Saving, Action::GoBack, false},
            {"saving: close results", Busy::Saving, Action::CloseResults, false},
            {"saving: close main", Busy::Saving, Action::CloseMainWindow, true},
            {"both: start reducing", Busy::RunningAndSaving, Action::StartReducing, false},
            {"both: save", Busy::RunningAndSaving, Action::SaveResults, false},
            {"both: back", Busy::RunningAndSaving, Action::GoBack, false},
            {"both: close main", Busy::RunningAndSaving, Action::CloseMainWindow, true},
        };
        for (const Row& row : rows)
            QTest::newRow(row.name) << row.busy << row.action << row.allowed;
    }
    void answersWhatTheUserMayDoNow() {
        QFETCH(Busy, busy);
        QFETCH(Action, action);
        QFETCH(bool, allowed);
        FlowState state;
        QCOMPARE(AllowedWhile(state, busy, action), allowed);
        // Afterwards everything is allowed again.
        QVERIFY(state.allows(action));
        // Both flags must be cleared once the callbacks have returned.
        QVERIFY(!state.running());
        QVERIFY(!state.saving());
    }

    void aSecondRunOrSaveInsideTheFirstIsDropped() {
        FlowState state;
        QSignalSpy running(&state, &FlowState::runningChanged);
        QSignalSpy saving(&state, &FlowState::savingChanged);
        int runs = 0;
        int saves = 0;
        // Start as true so the checks below pass only if the nested calls really returned false.
        bool nestedRan = true;
        bool nestedSaved = true;
        QVERIFY(state.run([&] {
            ++runs;
            QVERIFY(state.running());
            // Refused: its callback never runs, so runs stays at 1, and run() returns false.
            nestedRan = state.run([&] { ++runs; });
        }));
        QVERIFY(state.save([&] {
            ++saves;
            QVERIFY(state.saving());
            nestedSaved = state.save([&] { ++saves; });
        }));
        QCOMPARE(runs, 1);
        QCOMPARE(saves, 1);
        QVERIFY(!nestedRan);
        QVERIFY(!nestedSaved);
        // Observers see each one begin and end once.
        QCOMPARE(running.size(), 2);
        QCOMPARE(running[0][0].toBool(), true);
        QCOMPARE(running[1][0].toBool(), false);
        QCOMPARE(saving.size(), 2);
        QCOMPARE(saving[0][0].toBool(), true);
        QCOMPARE(saving[1][0].toBool(), false);
    }

    void aWayOutAskedForDuringASaveComesWhenItEnds_data() {
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("close");
        QTest::addColumn<int>("backsAfter");
        QTest::addColumn<int>("closesAfter");
        QTest::newRow("nothing asked") << false << false << 0 << 0;
        QTest::newRow("< Back") << true << false << 1 << 0;
        QTest::newRow("close") << false << true << 0 << 1;
        // Closing ends the program; going back first would only show the main window.
        QTest::newRow("both: close wins") << true << true << 0 << 1;
    }
    void aWayOutAskedForDuringASaveComesWhenItEnds() {
        QFETCH(bool, back);
        QFETCH(bool, close);
        QFETCH(int, backsAfter);
        QFETCH(int, closesAfter);
        FlowState state;
        QSignalSpy backs(&state, &FlowState::goBackAfterSave);
        QSignalSpy closes(&state, &FlowState::closeResultsAfterSave);
        state.save([&] {
            // Asked during the save, mayGoBackNow() answers false and keeps the request, which the
            // counts after save() returns show being delivered.
            if (back)
                QVERIFY(!state.mayGoBackNow());
            if (close)
                QVERIFY(!state.mayCloseResultsNow());
            // Nothing is emitted while the save is still running.
            QCOMPARE(backs.size(), 0);
            QCOMPARE(closes.size(), 0);
        });
        // With both asked, the expected counts are 0 backs and 1 close: only closeResultsAfterSave
        // fires.
        QCOMPARE(backs.size(), backsAfter);
        QCOMPARE(closes.size(), closesAfter);
        // Told once: the next save ends without a way out.
        state.save([] {});
        QCOMPARE(backs.size(), backsAfter);
        QCOMPARE(closes.size(), closesAfter);
        // Once the save has ended, both ways out are allowed at once.
        QVERIFY(state.mayGoBackNow());
        QVERIFY(state.mayCloseResultsNow());
    }
};

QTEST_MAIN(FlowStateTest)
#include "tst_flowstate.moc"
