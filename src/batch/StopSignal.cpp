/*
 * Holds the process-wide stop flag and a watchdog that ends the process when a stop is not
 * finished in time. The detached watchdog polls every 20 ms until the flag or `finished` is
 * raised, then allows the grace before calling AbandonRunNow.
 */
#include "batch/StopSignal.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace tarnwick::batch {

namespace {
std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler must not lock");

void startWatchdog(const std::atomic<bool>& finished, std::chrono::milliseconds grace) {
    std::thread([&finished, grace] {
        while (!stopFlag.load() && !finished.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The grace counts from when the stop is seen, up to 20 ms after it was raised; if
        // `finished` came first, the loop below exits at once.
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (!finished.load()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                AbandonRunNow();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }).detach();
}

} // namespace

std::atomic<bool>& StopRequested() {
    return stopFlag;
}

void EndSoonAfterStop(const std::atomic<bool>& finished, std::chrono::milliseconds grace) {
    try {
        startWatchdog(finished, grace);
    } catch (const std::system_error&) {
        // Without it a stop still works; only a reader that never reads can hold it up.
    }
}

} // namespace tarnwick::batch
