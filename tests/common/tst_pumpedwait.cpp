/*
 * Checks RunWhilePumping, which runs work on a thread other than the caller's while the caller
 * keeps handling its events, and raises the work's ApplicationError again in the caller.
 */
#include "common/ApplicationError.h"
#include "common/PumpedWait.h"

#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

using namespace tarnwick::common;

class PumpedWaitTest : public QObject {
    Q_OBJECT
private slots:
    void windowEventsRunWhileTheWorkWaits() {
        // The work ends only once a window event has run: without the pump meanwhile it
        // would wait out its whole patience and find none.
        std::atomic<bool> eventRan = false;
        std::atomic<bool> sawEvent = false;
        QThread* const caller = QThread::currentThread();
        QThread* workThread = nullptr;
        // A zero-delay timer on the caller's thread: it can fire only if the caller handles events
        // while the work waits.
        QTimer::singleShot(0, [&] { eventRan = true; });
        RunWhilePumping([&] {
            workThread = QThread::currentThread();
            // At most 1,000 sleeps of 10 ms, about ten seconds, before the work gives up.
            for (int i = 0; i < 1000 && !eventRan; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sawEvent = eventRan.load();
        });
        QVERIFY(sawEvent);
        // The work ran on a thread of its own, not on the caller's.
        QVERIFY(workThread != caller);
    }

    void aFailureOfTheWorkIsRaisedToTheCaller() {
        QString description;
        try {
            RunWhilePumping([] { throw ApplicationError(QStringLiteral("Input/output error")); });
        } catch (const ApplicationError& e) {
            // The description must reach the caller unchanged from the worker thread.
            description = e.description();
        }
        QCOMPARE(description, QStringLiteral("Input/output error"));
    }
};

QTEST_GUILESS_MAIN(PumpedWaitTest)
#include "tst_pumpedwait.moc"
