#include "common/FlowState.h"

namespace tarnwick::common {

bool FlowState::allows(Action action) const {
    switch (action) {
    case Action::StartReducing:
        return !running_;
    case Action::SaveResults:
    case Action::GoBack:
    case Action::CloseResults:
        return !saving_;
    case Action::AddFiles:
        // A folder scan may go on during a run; the busy pointer holds off the list edits
        // that address items by position.
    case Action::CloseMainWindow:
        // Closing the main window ends the program at once, whatever goes on.
        return true;
    }
    return false;
}

bool FlowState::run(const std::function<void()>& run) {
    if (!allows(Action::StartReducing))
        return false;
    running_ = true;
    emit runningChanged(true);
    run();
    running_ = false;
    emit runningChanged(false);
    return true;
}

bool FlowState::save(const std::function<void()>& save) {
    if (!allows(Action::SaveResults))
        return false;
    saving_ = true;
    emit savingChanged(true);
    save();
    saving_ = false;
    emit savingChanged(false);
    const bool close = closePending_;
    const bool back = backPending_;
    closePending_ = false;
    backPending_ = false;
    if (close)
        emit closeResultsAfterSave();
    else if (back)
        emit goBackAfterSave();
    return true;
}

bool FlowState::mayGoBackNow() {
    if (allows(Action::GoBack))
        return true;
    backPending_ = true;
    return false;
}

bool FlowState::mayCloseResultsNow() {
    if (allows(Action::CloseResults))
        return true;
    closePending_ = true;
    return false;
}

} // namespace tarnwick::common
