#pragma once

#include "batch/ReduceFile.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnwick::batch {

// Converts jobs on a fixed number of threads: fewer when the system cannot start them all,
// and none when it cannot start one, the jobs then running in submit() itself. The queue is short,
// so the walk that feeds it never runs far ahead: memory stays the same whatever the number of
// files. Once `stop` is raised, queued jobs are dropped unstarted.
class WorkerPool {
public:
    WorkerPool(int threads, const std::atomic<bool>& stop,
               std::function<void(const ReduceJob&)> work);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Blocks while the queue is full (or, without threads, while the job runs).
    void submit(ReduceJob job);
    // Returns when every submitted job is finished (or dropped).
    void drain();
    // Drains and ends the threads.
    void finish();

private:
    void run();

    const std::atomic<bool>& stop_;
    std::function<void(const ReduceJob&)> work_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable roomFree_;
    std::condition_variable idle_;
    std::deque<ReduceJob> queue_;
    int busy_ = 0;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

} // namespace tarnwick::batch
