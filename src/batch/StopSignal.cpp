#include "batch/StopSignal.h"

#include <chrono>
#include <csignal>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tarnwick::batch {

namespace {
std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler must not lock");

constexpr char kAbandoned[] = "tarnwick-batch: interrupted; files in flight abandoned\n";

extern "C" void raiseStopFlag(int sig) {
    // A second request from the user means now: whatever is in flight is abandoned, and
    // only anonymous files and temporaries a later run removes are left behind.
    if (stopFlag.exchange(true) && sig != SIGPIPE) {
        [[maybe_unused]] const ssize_t shown =
            ::write(STDERR_FILENO, kAbandoned, sizeof kAbandoned - 1);
        ::_exit(kExitInterrupted);
    }
}
void startWatchdog(const std::atomic<bool>& finished, std::chrono::milliseconds grace) {
    std::thread([&finished, grace] {
        while (!stopFlag.load() && !finished.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (!finished.load()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                [[maybe_unused]] const ssize_t shown =
                    ::write(STDERR_FILENO, kAbandoned, sizeof kAbandoned - 1);
                ::_exit(kExitInterrupted);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }).detach();
}

} // namespace

std::atomic<bool>& StopRequested() {
    return stopFlag;
}

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = raiseStopFlag;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A closed terminal (SIGHUP) ends the run the same orderly way, and so does a reader
    // that went away (SIGPIPE, as in `tarnwick-batch --json ... | head`): dying of it
    // would leave temporaries behind on file systems without anonymous files.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction(sig, &action, nullptr);
}

void EndSoonAfterStop(const std::atomic<bool>& finished, std::chrono::milliseconds grace) {
    try {
        startWatchdog(finished, grace);
    } catch (const std::system_error&) {
        // Without it a stop still works; only a reader that never reads can hold it up.
    }
}

} // namespace tarnwick::batch
