#include "RecordingProgress.h"
#include "reduce/PacedProgress.h"

#include <QTest>

using namespace tarnwick::reduce;

class PacedProgressTest : public QObject {
    Q_OBJECT
private slots:
    void firstChangeShowsAtTheNextEventsAndTheLatestFollows() {
        RecordingProgress shown;
        shown.setCaption("Progress Bar");
        shown.captions.clear();
        PacedProgress paced(shown, 200);
        QCOMPARE(paced.caption(), QStringLiteral("Progress Bar"));

        paced.setPosition(10);
        paced.setCaption("Processing: a.tga");
        // Nothing reaches the bar between two steps of the run: position and caption
        // arrive together when events are next handled.
        QVERIFY(shown.positions.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(shown.positions, QList<double>{10});
        QCOMPARE(shown.captions, QStringList{"Processing: a.tga"});
        shown.captions.clear();
        // Within the interval the run sees its own values at once; the bar waits.
        QCOMPARE(paced.caption(), QStringLiteral("Processing: a.tga"));
        paced.setCaption("Processing: b.tga");
        paced.setPosition(20);
        paced.setCaption("Processing: c.tga");
        QCOMPARE(paced.caption(), QStringLiteral("Processing: c.tga"));
        QCOMPARE(paced.position(), 20.0);
        QCOMPARE(shown.captions, QStringList());

        // The latest values arrive when the interval is over, once.
        QTRY_COMPARE(shown.captions, QStringList{"Processing: c.tga"});
        QCOMPARE(shown.positions, QList<double>({10, 20}));
        QTest::qWait(300);
        QCOMPARE(shown.captions, QStringList{"Processing: c.tga"});
    }

    void flushPassesTheLatestOnNow() {
        RecordingProgress shown;
        PacedProgress paced(shown, 10000);
        paced.setCaption("one");
        paced.setCaption("two");
        paced.setPosition(0);
        paced.flush();
        QCOMPARE(shown.captions, QStringList{"two"});
        // An unchanged position is not passed on again.
        QVERIFY(shown.positions.isEmpty());
    }

    void zeroIntervalPassesEverythingOn() {
        RecordingProgress shown;
        PacedProgress paced(shown, 0);
        paced.setCaption("a");
        paced.setCaption("b");
        paced.setPosition(5);
        QCOMPARE(shown.captions, QStringList({"a", "b"}));
        QCOMPARE(shown.positions, QList<double>{5});
    }
};

QTEST_GUILESS_MAIN(PacedProgressTest)
#include "tst_pacedprogress.moc"
