#include "app/ReductionFlow.h"

#include "app/Form1.h"
#include "common/CaptionedProgressBar.h"
#include "common/ErrorTrap.h"
#include "common/LocationTexts.h"
#include "reduce/BatchRun.h"
#include "reduce/ConverterImage.h"
#include "reduce/PacedProgress.h"
#include "reduce/RunAndWait.h"
#include "reduce/WorkingName.h"
#include "results/Form2.h"

#include <QPushButton>
#include <QScreen>

ReductionFlow::ReductionFlow(AppContext& context, Form1& form1, ProcessStarter& starter,
                             int progressIntervalMs)
    : context_(context), form1_(form1), starter_(starter), progressIntervalMs_(progressIntervalMs) {
    connect(form1_.PushButton2, &QPushButton::clicked, this, &ReductionFlow::PushButton2_Click);
}

ReductionFlow::ReductionFlow(AppContext& context, Form1& form1)
    : ReductionFlow(context, form1, SystemProcessStarter()) {}

ReductionFlow::~ReductionFlow() = default;

Form2& ReductionFlow::loadResults() {
    if (!form2_) {
        form2_ = std::make_unique<Form2>(context_);
        form2_->Form_Load();
        connect(form2_.get(), &Form2::backToMainWindow, &form1_, &QWidget::show);
    }
    return *form2_;
}

void ReductionFlow::showResults() {
    Form2& form2 = loadResults();
    if (!shownOnce_) {
        shownOnce_ = true;
        if (const QScreen* screen = form2.screen())
            form2.move(screen->availableGeometry().center() - form2.rect().center());
    }
    form2.show();
}

void ReductionFlow::PushButton2_Click() {
    if (running_)
        return;
    running_ = true;
    // The results window is made before the first file, as it always was, so anything its
    // loading reports comes before the run's own reports.
    if (form1_.fileList().count() > 0)
        loadResults();
    PacedProgress progress(*form1_.ProgressBar1, progressIntervalMs_);
    BatchRunHost host{
        context_.ui,
        context_.appTitle,
        form1_.fileList(),
        progress,
        [this](int pointer) { form1_.pointer().set(pointer); },
        starter_,
        LoadConverterImage,
        RandomWorkingDigit,
    };
    std::optional<RunResults> results = RunBatch(host);
    progress.flush();
    if (results) {
        loadResults().showRun(std::move(*results));
        ErrorTrap trap(context_.ui, location::kStartReducing);
        trap.step(170, [&] { showResults(); });
        trap.step(172, [&] { form1_.hide(); });
    }
    running_ = false;
}
