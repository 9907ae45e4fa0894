/*
 * Connects the main window's start signal to a batch run guarded by the shared FlowState, then
 * hands the run's results to a results window made when first needed. That window is created,
 * loaded and wired to show the main window again only once, and it lives as long as this object.
 * When a run returns results, the results window is shown (centred the first time) and the main
 * window is hidden.
 */
#include "app/ReductionFlow.h"

#include "app/MainWindow.h"
#include "common/CaptionedProgressBar.h"
#include "common/ErrorTrap.h"
#include "common/LocationTexts.h"
#include "common/StepNumbers.h"
#include "reduce/ConverterImage.h"
#include "reduce/ListReduction.h"
#include "reduce/PacedProgress.h"
#include "reduce/RunAndWait.h"
#include "reduce/WorkingName.h"
#include "results/ResultsWindow.h"

#include <QPushButton>
#include <QScreen>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::results;

namespace tarnwick::app {

ReductionFlow::ReductionFlow(AppContext& context, MainWindow& mainWindow, ProcessStarter& starter,
                             int progressIntervalMs)
    : context_(context), mainWindow_(mainWindow), starter_(starter),
      progressIntervalMs_(progressIntervalMs) {
    connect(&mainWindow_, &MainWindow::startReducingRequested, this,
            &ReductionFlow::onStartReducing);
}

ReductionFlow::ReductionFlow(AppContext& context, MainWindow& mainWindow)
    : ReductionFlow(context, mainWindow, SystemProcessStarter()) {}

ReductionFlow::~ReductionFlow() = default;

ResultsWindow& ReductionFlow::loadResults() {
    // Later calls return the same window, so its load and its back connection happen once.
    if (!resultsWindow_) {
        resultsWindow_ = std::make_unique<ResultsWindow>(context_, state_);
        resultsWindow_->load();
        connect(resultsWindow_.get(), &ResultsWindow::backToMainWindow, &mainWindow_,
                &QWidget::show);
    }
    return *resultsWindow_;
}

void ReductionFlow::showResults() {
    ResultsWindow& window = loadResults();
    // The window is centred only on its first showing; later shows keep wherever the user moved
    // it.
    if (!shownOnce_) {
        shownOnce_ = true;
        if (const QScreen* screen = window.screen())
            window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
}

void ReductionFlow::onStartReducing() {
    state_.run([this] { reduceList(); });
}

void ReductionFlow::reduceList() {
    // The results window is made before the first file, as it always was, so anything its
    // loading reports comes before the run's own reports.
    if (mainWindow_.fileList().count() > 0)
        loadResults();
    // The paced bar lets a caption through at most once per progressIntervalMs, and the flush
    // after the run sends the last pending caption.
    PacedProgress progress(*mainWindow_.progressBar(), progressIntervalMs_);
    BusyHold busy(mainWindow_.pointer());
    ListReductionHost host{
        context_.ui,
        context_.appTitle,
        mainWindow_.fileList(),
        progress,
        [&busy](int pointer) { busy.set(pointer); },
        starter_,
        LoadConverterImage,
        RandomWorkingDigit,
    };
    // An empty optional means nothing is shown and the main window stays in place.
    std::optional<RunResults> results = ReduceList(host);
    progress.flush();
    if (results) {
        loadResults().showRun(std::move(*results));
        ErrorTrap trap(context_.ui, location::kStartReducing);
        // These are separate steps, so if showing the results fails the failure is reported and
        // the main window is still hidden.
        trap.step(step::startReducing::showResults, [&] { showResults(); });
        trap.step(step::startReducing::hideMainWindow, [&] { mainWindow_.hide(); });
    }
}

} // namespace tarnwick::app
