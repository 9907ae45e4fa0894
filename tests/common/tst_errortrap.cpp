/*
 * Tests the trap that runs a handler's numbered steps, turns any exception into an Application
 * Error box and lets the handler go on. ApplicationErrorText builds the box text from the place,
 * the step number and the description. DisplayLineBreaks turns that text's mix of CR and LF into
 * one newline per break. Each trap reports to a ScriptedUi, which keeps its message boxes in a
 * list that the tests read back. The quit request set by RequestQuit is shared state, so the test
 * that sets it must clear it again.
 */
#include "ScriptedUi.h"
#include "common/ApplicationError.h"
#include "common/ErrorTrap.h"
#include "common/LineBreaks.h"
#include "common/Quit.h"

#include <QTest>
#include <stdexcept>

using namespace tarnwick::common;

namespace {
const QString kLoad = QStringLiteral("in Pellmoor2021/08/31.Form1.Form_Load ");
const QString kRequest =
    QStringLiteral("Please email screenshot of this message to support@vantorel.example");
} // namespace

class ErrorTrapTest : public QObject {
    Q_OBJECT
private slots:
    // The description, CR LF, the place (which already ends in a space) with "at line N", two bare
    // CRs, then the request text.
    void textIsBuiltExactly() {
        QCOMPARE(ApplicationErrorText(kLoad, 108, QStringLiteral("File not found")),
                 QStringLiteral("File not found\r\nin Pellmoor2021/08/31.Form1.Form_Load at "
                                "line 108\r\r") +
                     kRequest);
    }

    // An empty description leaves CR LF at the start, so the first shown line is empty; the two
    // CRs give the empty third line.
    void emptyDescriptionLeavesFirstLineEmpty() {
        const QStringList lines =
            DisplayLineBreaks(ApplicationErrorText(kLoad, 100, QString())).split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString());
        QVERIFY(lines[1].startsWith(QStringLiteral("in ")));
        QCOMPARE(lines[2], QString());
        QCOMPARE(lines[3], kRequest);
    }

    void failingStepIsReportedAndHandlerGoesOn() {
        ScriptedUi ui;
        ErrorTrap trap(ui, kLoad);
        QStringList ran;
        // step returns true when its body finished and false when it threw.
        QVERIFY(trap.step(100, [&] { ran << "100"; }));
        QVERIFY(!trap.step(102, [&] {
            ran << "102";
            throw ApplicationError(QStringLiteral("Permission denied"));
            // The throw ends the body, so this entry never reaches ran.
            ran << "after throw";
        }));
        // A failed step does not stop the trap: step 104 still runs.
        trap.step(104, [&] { ran << "104"; });

        QCOMPARE(ran, QStringList({"100", "102", "104"}));
        QCOMPARE(ui.messages.size(), 1);
        const ShownMessage& box = ui.messages.first();
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MessageIcon::Exclamation);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        // The box carries the failing step's number, 102, and the exception's own text.
        QCOMPARE(box.text, ApplicationErrorText(kLoad, 102, QStringLiteral("Permission denied")));
    }

    void twoFailuresShowTwoBoxesWithTheirOwnSteps() {
        ScriptedUi ui;
        ErrorTrap trap(ui, kLoad);
        trap.step(104, [] { throw ApplicationError(QStringLiteral("first")); });
        trap.step(106, [] {});
        // A std::runtime_error is reported as well, with its message as the description.
        trap.step(108, [] { throw std::runtime_error("second"); });
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(ui.messages[0].text, ApplicationErrorText(kLoad, 104, QStringLiteral("first")));
        QCOMPARE(ui.messages[1].text, ApplicationErrorText(kLoad, 108, QStringLiteral("second")));
        // failures counts each step that threw, one per box shown.
        QCOMPARE(trap.failures(), 2);
    }

    void failingTestCountsAsPassed() {
        ScriptedUi ui;
        ErrorTrap trap(ui, kLoad);
        bool guardedRan = false;
        // A test that throws is reported at its own number, 106, and then counts as true, so the
        // guarded step 108 still runs.
        if (trap.test(106, []() -> bool { throw ApplicationError(QStringLiteral("bad")); }))
            trap.step(108, [&] { guardedRan = true; });
        QVERIFY(guardedRan);
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(ui.messages[0].text.contains(QStringLiteral("at line 106")));

        // A test that returns false is no failure and shows no box.
        QVERIFY(!trap.test(110, [] { return false; }));
        QCOMPARE(ui.messages.size(), 1);
    }

    void quittingStopsFurtherSteps() {
        ScriptedUi ui;
        ErrorTrap trap(ui, kLoad);
        bool ran = false;
        // After a quit request, step and test run nothing and show nothing, and test returns
        // false. The request is cleared before the checks so that a failing check cannot leave it
        // set for later tests.
        RequestQuit();
        trap.step(100, [&] { ran = true; });
        const bool tested = trap.test(102, [&] { return ran = true; });
        ClearQuitRequest();
        QVERIFY(!ran);
        QVERIFY(!tested);
        QVERIFY(ui.messages.isEmpty());
    }

    void displayShowsEachLineBreakOnce_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF") << "a\r\nb"
                               << "a\nb";
        QTest::newRow("two CRs") << "a\r\rb"
                                 << "a\n\nb";
        QTest::newRow("LF alone") << "a\nb"
                                  << "a\nb";
        // CR LF is one break and the lone CR after it another, giving two newlines.
        QTest::newRow("CR LF then CR") << "a\r\n\rb"
                                       << "a\n\nb";
    }
    void displayShowsEachLineBreakOnce() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DisplayLineBreaks(text), shown);
    }
};

QTEST_GUILESS_MAIN(ErrorTrapTest)
#include "tst_errortrap.moc"
