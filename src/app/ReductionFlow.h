#pragma once

#include "common/AppContext.h"

#include <QObject>
#include <memory>

class Form1;
class Form2;
class ProcessStarter;

// Joins the main window to the results window: "Start Reducing" runs the batch into the
// results window (created by the first run), and "< Back" brings the main window back.
// Destroying it takes the results window and the last run's private folder with it.
class ReductionFlow : public QObject {
    Q_OBJECT
public:
    // Captions reach the main window's bar at most once per this many milliseconds.
    static constexpr int kProgressIntervalMs = 40;

    ReductionFlow(AppContext& context, Form1& form1, ProcessStarter& starter,
                  int progressIntervalMs = kProgressIntervalMs);
    ReductionFlow(AppContext& context, Form1& form1);
    ~ReductionFlow() override;

    // The click of "Start Reducing". A click that arrives while a run is going on (the
    // run pumps events) is dropped: one run at a time.
    void PushButton2_Click();

    bool running() const { return running_; }
    // The results window, or nullptr before the first run.
    Form2* results() const { return form2_.get(); }

private:
    Form2& loadResults();
    void showResults();

    AppContext& context_;
    Form1& form1_;
    ProcessStarter& starter_;
    int progressIntervalMs_;
    std::unique_ptr<Form2> form2_;
    bool running_ = false;
    bool shownOnce_ = false;
};
