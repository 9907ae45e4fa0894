#include "batch/StopSignal.h"

#include <csignal>

namespace {
std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler must not lock");

extern "C" void raiseStopFlag(int) {
    stopFlag.store(true, std::memory_order_relaxed);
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
