#include "batch/WorkerPool.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

using namespace tarnwick::batch;

namespace {
ReduceJob Job(int n) {
    return ReduceJob{QByteArray::number(n), QByteArray()};
}
} // namespace

class TestWorkerPool : public QObject {
    Q_OBJECT

private slots:
    void everyJobRunsOnce_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("slowWorkers");
        // Fewer jobs than the queue holds, many more (the walk waits for room), and slow
        // workers, where the walk sleeps on a full queue and must be woken every time.
        QTest::newRow("one thread, a few") << 1 << 5 << false;
        QTest::newRow("three threads, many") << 3 << 5000 << false;
        QTest::newRow("two slow threads") << 2 << 300 << true;
    }

    void everyJobRunsOnce() {
        QFETCH(int, threads);
        QFETCH(int, jobs);
        QFETCH(bool, slowWorkers);
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::multiset<int> ran;
        WorkerPool pool(threads, stop, [&](const ReduceJob& job) {
            if (slowWorkers)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard lock(mutex);
            ran.insert(job.input.toInt());
        });
        for (int n = 0; n < jobs; ++n)
            pool.submit(Job(n));
        pool.drain();
        // Drained means done: nothing more arrives after it.
        const std::size_t afterDrain = ran.size();
        pool.finish();
        QCOMPARE(afterDrain, std::size_t(jobs));
        QCOMPARE(ran.size(), std::size_t(jobs));
        for (int n = 0; n < jobs; ++n)
            QCOMPARE(ran.count(n), std::size_t(1));
    }

    void stop_dropsWhatIsQueued() {
        std::atomic<bool> stop{false};
        std::atomic<int> ran{0};
        std::atomic<bool> release{false};
        WorkerPool pool(1, stop, [&](const ReduceJob&) {
            ++ran;
            while (!release)
                std::this_thread::yield();
        });
        pool.submit(Job(0));
        QTRY_COMPARE(ran.load(), 1); // the one worker is busy with the first job
        for (int n = 1; n < 20; ++n)
            pool.submit(Job(n));
        stop = true;
        release = true;
        pool.finish();
        QCOMPARE(ran.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "tst_workerpool.moc"
