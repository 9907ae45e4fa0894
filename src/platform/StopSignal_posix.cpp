#include "batch/StopSignal.h"

#include <csignal>
#include <unistd.h>

namespace tarnwick::batch {

namespace {
extern "C" void raiseStopFlag(int sig) {
    // A second request from the user means now: whatever is in flight is abandoned, and
    // only anonymous files and temporaries a later run removes are left behind.
    if (StopRequested().exchange(true) && sig != SIGPIPE)
        AbandonRunNow();
}
} // namespace

void AbandonRunNow() {
    [[maybe_unused]] const ssize_t shown =
        ::write(STDERR_FILENO, kAbandonedText, sizeof kAbandonedText - 1);
    ::_exit(kExitInterrupted);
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

} // namespace tarnwick::batch
