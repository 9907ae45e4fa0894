#pragma once

#include <QObject>
#include <functional>

namespace tarnwick::common {

// What the two windows are busy with (a run, a save) and so what the user may do now.
// Runs and saves pump events to keep the windows alive, so a click can reach a handler
// while another one is still at work; this is the one place that decides what such a
// click does. The windows and the flow between them ask it and observe its signals.
class FlowState : public QObject {
    Q_OBJECT
public:
    enum class Action {
        StartReducing,
        AddFiles,
        SaveResults,
        GoBack,
        CloseResults,
        CloseMainWindow,
    };
    Q_ENUM(Action)

    bool running() const { return running_; }
    bool saving() const { return saving_; }
    bool allows(Action action) const;

    // Does `run` as the run, or nothing when a run is going on (one run at a time).
    // True when it ran.
    bool run(const std::function<void()>& run);
    // Does `save` as the save, or nothing when a save is going on. A way out of the
    // results window asked for meanwhile is announced when it ends; a close wins over
    // going back. True when it saved.
    bool save(const std::function<void()>& save);

    // "< Back" and closing the results window ask before they clean up: true when they
    // may go now; otherwise the request waits for the save to end.
    bool mayGoBackNow();
    bool mayCloseResultsNow();

signals:
    void runningChanged(bool running);
    void savingChanged(bool saving);
    // A save ended that a way out of the results window was waiting for.
    void goBackAfterSave();
    void closeResultsAfterSave();

private:
    bool running_ = false;
    bool saving_ = false;
    bool backPending_ = false;
    bool closePending_ = false;
};

} // namespace tarnwick::common
