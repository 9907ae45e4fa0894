#pragma once

#include "common/AppContext.h"
#include "common/FlowState.h"

#include <QObject>
#include <memory>

namespace tarnwick::reduce {
class ProcessStarter;
} // namespace tarnwick::reduce
namespace tarnwick::results {
class ResultsWindow;
} // namespace tarnwick::results

namespace tarnwick::app {

class MainWindow;

// Joins the main window to the results window: "Start Reducing" runs the batch, hands
// the results it returns to the results window (created by the first run) and shows it
// in place of the main window; "< Back" brings the main window back.
// Destroying it takes the results window and the last run's private folder with it.
class ReductionFlow : public QObject {
    Q_OBJECT
public:
    // Captions reach the main window's bar at most once per this many milliseconds.
    static constexpr int kProgressIntervalMs = 40;

    ReductionFlow(common::AppContext& context, MainWindow& mainWindow,
                  reduce::ProcessStarter& starter, int progressIntervalMs = kProgressIntervalMs);
    ReductionFlow(common::AppContext& context, MainWindow& mainWindow);
    ~ReductionFlow() override;

    // The click of "Start Reducing". A click that arrives while a run is going on (the
    // run pumps events) is dropped: one run at a time.
    void onStartReducing();

    // What the windows are busy with, and so what the user may do now.
    const common::FlowState& state() const { return state_; }
    // The results window, or nullptr before the first run.
    results::ResultsWindow* results() const { return resultsWindow_.get(); }

private:
    void reduceList();
    results::ResultsWindow& loadResults();
    void showResults();

    common::AppContext& context_;
    MainWindow& mainWindow_;
    reduce::ProcessStarter& starter_;
    int progressIntervalMs_;
    common::FlowState state_;
    std::unique_ptr<results::ResultsWindow> resultsWindow_;
    bool shownOnce_ = false;
};

} // namespace tarnwick::app
