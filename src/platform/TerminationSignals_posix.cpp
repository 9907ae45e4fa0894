/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call of onSignal_ on the Qt event loop through a
 * self-pipe. The handler writes one byte into the pipe, and a QSocketNotifier on its read end
 * wakes drain, which empties the pipe and runs the callback. The handlers found before are kept
 * and put back on destruction.
 */
#include "common/TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick::common {

namespace {
constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};
int wakeUp[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> previous{};

extern "C" void NoteSignal(int number) {
    // errno is saved and restored so the interrupted code never sees a change made by write.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // Nothing may block here: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t ignored = write(wakeUp[1], &byte, 1);
    errno = saved;
}
} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the program still runs; only an outside end would leave files behind
    notifier_ = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &previous[i]);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    delete notifier_;
    close(wakeUp[0]);
    close(wakeUp[1]);
    wakeUp[0] = wakeUp[1] = -1;
}

void TerminationSignals::drain() {
    char bytes[64];
    bool any = false;
    // The pipe is non-blocking, so the loop stops once it is empty, and several signals give a
    // single call.
    while (read(wakeUp[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any && onSignal_)
        onSignal_();
}

} // namespace tarnwick::common
