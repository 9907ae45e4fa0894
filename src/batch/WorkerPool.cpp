#include "batch/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace tarnwick::batch {

WorkerPool::WorkerPool(int threads, const std::atomic<bool>& stop,
                       std::function<void(const ReduceJob&)> work)
    : stop_(stop), work_(std::move(work)),
      capacity_(std::max<std::size_t>(64, static_cast<std::size_t>(threads) * 4)) {
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            // Short of memory or of threads: the run goes on with those that started, or
            // on the caller's thread.
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    finish();
}

void WorkerPool::submit(ReduceJob job) {
    if (threads_.empty()) {
        if (!stop_.load(std::memory_order_relaxed))
            work_(job);
        return;
    }
    std::unique_lock lock(mutex_);
    roomFree_.wait(lock, [&] { return queue_.size() < capacity_; });
    queue_.push_back(std::move(job));
    jobReady_.notify_one();
}

void WorkerPool::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
}

void WorkerPool::finish() {
    {
        std::unique_lock lock(mutex_);
        if (closing_)
            return;
        closing_ = true;
        jobReady_.notify_all();
    }
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void WorkerPool::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        jobReady_.wait(lock, [&] { return !queue_.empty() || closing_; });
        if (queue_.empty())
            return;
        ReduceJob job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        // The walk is woken when half the queue is free, not for every file taken: it then
        // fills the queue in one go instead of trading places with a worker per file.
        if (queue_.size() == capacity_ / 2)
            roomFree_.notify_one();
        if (!stop_.load(std::memory_order_relaxed)) {
            lock.unlock();
            work_(job);
            lock.lock();
        }
        if (--busy_ == 0 && queue_.empty())
            idle_.notify_all();
    }
}

} // namespace tarnwick::batch
