#pragma once

#include "common/AppContext.h"
#include "common/FlowState.h"

#include <QObject>
#include <memory>

class MainWindow;
namespace tarnwick::results {
class ResultsWindow;
}
namespace tarnwick::reduce {
class ProcessStarter;
}

// Joins the main window to the results window: "Start Reducing" runs the batch, hands
// the results it returns to the results window (created by the first run) and shows it
// in place of the main window; "< Back" brings the main window back.
// Destroying it takes the results window and the last run's private folder with it.
class ReductionFlow : public QObject {
    Q_OBJECT
public:
    // Captions reach the main window's bar at most once per this many milliseconds.
    static constexpr int kProgressIntervalMs = 40;

    ReductionFlow(tarnwick::common::AppContext& context, MainWindow& mainWindow,
                  tarnwick::reduce::ProcessStarter& starter,
                  int progressIntervalMs = kProgressIntervalMs);
    ReductionFlow(tarnwick::common::AppContext& context, MainWindow& mainWindow);
    ~ReductionFlow() override;

    // The click of "Start Reducing". A click that arrives while a run is going on (the
    // run pumps events) is dropped: one run at a time.
    void onStartReducing();

    // What the windows are busy with, and so what the user may do now.
    tarnwick::common::FlowState& state() { return state_; }
    const tarnwick::common::FlowState& state() const { return state_; }
    // The results window, or nullptr before the first run.
    tarnwick::results::ResultsWindow* results() const { return resultsWindow_.get(); }

private:
    void reduceList();
    tarnwick::results::ResultsWindow& loadResults();
    void showResults();

    tarnwick::common::AppContext& context_;
    MainWindow& mainWindow_;
    tarnwick::reduce::ProcessStarter& starter_;
    int progressIntervalMs_;
    tarnwick::common::FlowState state_;
    std::unique_ptr<tarnwick::results::ResultsWindow> resultsWindow_;
    bool shownOnce_ = false;
};
