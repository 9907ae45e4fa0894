#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tarnwick::common {

// Turns SIGTERM, SIGHUP and SIGINT (a logout, `kill`, Ctrl+C) into a call of `onSignal`
// on the event loop, where the program can close the way a user's close does. The
// signal handler itself only writes a byte into a pipe; everything else happens later,
// on the user-interface thread. The previous handlers come back on destruction.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void drain();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tarnwick::common
