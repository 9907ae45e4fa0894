#include "results/ResultsWindow.h"

#include "common/ApplicationError.h"
#include "common/ButtonFaceColours.h"
#include "common/DeferredSettings.h"
#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/FileSizes.h"
#include "common/FlowState.h"
#include "common/LocationTexts.h"
#include "common/Paths.h"
#include "common/ProgramIcon.h"
#include "common/Quit.h"
#include "common/Settings.h"
#include "common/StepNumbers.h"
#include "common/Twips.h"
#include "common/WindowFont.h"
#include "common/WindowWidgets.h"
#include "results/DesktopFolder.h"
#include "results/SaveResults.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

using namespace tarnwick::common;
using namespace tarnwick::reduce;

namespace tarnwick::results {

namespace {
const QString kFailToReduce = QStringLiteral("Fail to reduce");
const QString kOutputFolderKey = QStringLiteral("Output Folder");
const QString kLastFolderDotKey = QStringLiteral("LastFolderDot");

void setColumn(QTreeWidget& list, int column, const QString& header) {
    if (list.columnCount() < column + 1)
        list.setColumnCount(column + 1);
    list.headerItem()->setText(column, header);
}
} // namespace

ResultsWindow::ResultsWindow(AppContext& context, FlowState& state, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context), state_(state), pointer_(*this) {
    setFixedSize(Twips(8040), Twips(4740));
    setFont(ArialBold(9));
    setMouseTracking(true);

    // The load steps add the columns; until then the list has none.
    resultList_ = AddReportList(this, this, {120, 120, 7800, 3135});

    outputFolderFrame_ = new QGroupBox(QStringLiteral("Save File(s) To This Folder"), this);
    outputFolderFrame_->setGeometry(Twips(120), Twips(3300), Twips(7800), Twips(810));
    outputFolderFrame_->setMouseTracking(true);
    outputFolderFrame_->installEventFilter(this);

    outputFolderEdit_ = new QLineEdit(outputFolderFrame_);
    outputFolderEdit_->setGeometry(Twips(240), Twips(300), Twips(6540), Twips(345));
    outputFolderEdit_->setMouseTracking(true);
    outputFolderEdit_->installEventFilter(this);

    browseButton_ =
        AddButton(outputFolderFrame_, this, QStringLiteral("..."), {6960, 300, 600, 345}, 11.25);
    backButton_ = AddButton(this, this, QStringLiteral("< Back"), {120, 4220, 3840, 405}, 11.25);
    saveButton_ =
        AddButton(this, this, QStringLiteral("Save Results"), {4080, 4220, 3840, 405}, 11.25);

    setTabOrder(resultList_, outputFolderEdit_);
    setTabOrder(outputFolderEdit_, browseButton_);
    setTabOrder(browseButton_, backButton_);
    setTabOrder(backButton_, saveButton_);
    setTabOrder(saveButton_, outputFolderFrame_);

    connect(outputFolderEdit_, &QLineEdit::textChanged, this,
            &ResultsWindow::onOutputFolderChanged);
    connect(saveButton_, &QPushButton::clicked, this, &ResultsWindow::onSave);
    connect(browseButton_, &QPushButton::clicked, this, &ResultsWindow::onBrowseOutputFolder);
    connect(backButton_, &QPushButton::clicked, this, &ResultsWindow::onBack);
    // "< Back" and closing that arrive while a save pumps events come back when it ends.
    connect(&state_, &FlowState::goBackAfterSave, this, &ResultsWindow::onBack);
    connect(&state_, &FlowState::closeResultsAfterSave, this, &QWidget::close);
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::load() {
    ErrorTrap trap(context_.ui, location::kResultsWindowLoad);
    const QString cursorFile = JoinPath(context_.programFolder, QStringLiteral("HAND-M.CUR"));

    trap.step(step::resultsWindowLoad::buttonColours, [&] { SetButtonFaceColours(*this); });
    trap.step(step::resultsWindowLoad::titleAndIcon,
              [&] { setWindowTitle(QString::fromLatin1(kProductTitle)); });
    trap.step(step::resultsWindowLoad::titleAndIcon, [&] { setWindowIcon(ProgramIcon()); });
    if (trap.test(step::resultsWindowLoad::cursorFileExists,
                  [&] { return FileExists(cursorFile); }))
        trap.step(step::resultsWindowLoad::loadCursor,
                  [&] { pointer_.setCustomCursor(LoadCursorFile(cursorFile)); });
    // The default is worked out first, so a desktop that cannot be found fails the whole
    // step and leaves the field empty even when a folder is stored.
    trap.step(step::resultsWindowLoad::outputFolder, [&] {
        outputFolderEdit_->setText(ReadSetting(kOutputFolderKey, GetDesktopFolder()));
    });
    trap.step(step::resultsWindowLoad::previewColumn,
              [&] { setColumn(*resultList_, 0, QStringLiteral("Preview")); });
    trap.step(step::resultsWindowLoad::sizeBeforeColumn,
              [&] { setColumn(*resultList_, 1, QStringLiteral("Size Before")); });
    trap.step(step::resultsWindowLoad::sizeAfterColumn,
              [&] { setColumn(*resultList_, 2, QStringLiteral("Size After")); });
    trap.step(step::resultsWindowLoad::previewWidth,
              [&] { resultList_->setColumnWidth(0, Twips(5000)); });
    trap.step(step::resultsWindowLoad::sizeBeforeWidth,
              [&] { resultList_->setColumnWidth(1, Twips(1300)); });
    trap.step(step::resultsWindowLoad::sizeAfterWidth,
              [&] { resultList_->setColumnWidth(2, Twips(1300)); });
}

void ResultsWindow::showRun(RunResults results) {
    run_ = std::move(results);
    resultList_->clear();
    // Handed to the list in one go: added one by one, every row would have the view
    // take in an insertion of its own.
    QList<QTreeWidgetItem*> items;
    items.reserve(run_.rows.size());
    const QLocale locale;
    for (const RunRow& row : run_.rows) {
        auto* item = new QTreeWidgetItem(
            QStringList{FileNamePart(row.input), FormatFileSize(row.sizeBefore, locale),
                        row.reduced() ? FormatFileSize(*row.sizeAfter, locale) : kFailToReduce});
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Why a file failed, where the converter said, without changing what the row shows.
        if (!row.reduced() && !row.failure.isEmpty())
            for (int column = 0; column < item->columnCount(); ++column)
                item->setToolTip(column, row.failure);
        items.append(item);
    }
    resultList_->addTopLevelItems(items);
}

void ResultsWindow::onOutputFolderChanged() {
    // Every change is stored as it stands, but written once typing rests, so a large
    // store never holds up the keys. A store that cannot be written loses only this
    // remembered value; the field keeps working.
    WriteSettingSoon(kOutputFolderKey, outputFolderEdit_->text());
}

void ResultsWindow::onSave() {
    // The folder is taken once, so typing in the field during a long save cannot send
    // half of the copies elsewhere.
    state_.save(
        [&] { SaveResults(context_.ui, context_.appTitle, outputFolderEdit_->text(), run_); });
}

void ResultsWindow::onBrowseOutputFolder() {
    ErrorTrap trap(context_.ui, location::kBrowseOutputFolder);
    QString folder;
    trap.step(step::browseOutputFolder::browse, [&] {
        folder = context_.ui.browseForFolder(this, QStringLiteral("Please select folder:"),
                                             ReadSetting(kLastFolderDotKey, QString()));
    });
    if (trap.test(step::browseOutputFolder::cancelled, [&] { return folder.isEmpty(); }))
        return;
    bool endsInSeparator = false;
    trap.step(step::browseOutputFolder::storeFolder, [&] {
        // Looked at before the store, which may fail: a root must never get a second
        // separator because its folder could not be remembered.
        endsInSeparator = EndsWithSeparator(folder);
        WriteSetting(kLastFolderDotKey, folder);
    });
    // A drive or file-system root comes back with its separator; any other folder gets one.
    if (!endsInSeparator)
        trap.step(step::browseOutputFolder::showWithSeparator, [&] {
            outputFolderEdit_->setText(QDir::toNativeSeparators(folder) + NativeSeparator());
        });
    else
        trap.step(step::browseOutputFolder::showAsIs,
                  [&] { outputFolderEdit_->setText(QDir::toNativeSeparators(folder)); });
}

void ResultsWindow::onBack() {
    if (!state_.mayGoBackNow())
        return;
    ErrorTrap trap(context_.ui, location::kBack);
    deleteWorkingFiles(
        trap, {step::back::countRows, step::back::deleteWorkingFile, step::back::removeRunFolder});
    trap.step(step::back::pumpEvents, [&] { PumpEvents(); });
    trap.step(step::back::pumpEventsAgain, [&] { PumpEvents(); });
    trap.step(step::back::showMainWindow, [&] { emit backToMainWindow(); });
    trap.step(step::back::hide, [&] { hide(); });
}

void ResultsWindow::deleteWorkingFiles(ErrorTrap& trap, const CleanUpSteps& steps) {
    qsizetype n = 0;
    trap.step(steps.countRows, [&] { n = run_.rows.size(); });
    for (qsizetype i = 0; i < n; ++i)
        trap.step(steps.deleteWorkingFile, [&] { RemoveFile(run_.rows.value(i).workingFile); });
    trap.step(steps.removeRunFolder, [&] { run_.removeFolder(); });
}

void ResultsWindow::cleanUpOnClose() {
    ErrorTrap trap(context_.ui, location::kResultsWindowClose);
    deleteWorkingFiles(trap, {step::resultsWindowClose::countRows,
                              step::resultsWindowClose::deleteWorkingFile,
                              step::resultsWindowClose::removeRunFolder});
    trap.step(step::resultsWindowClose::pumpEvents, [&] { PumpEvents(); });
    trap.step(step::resultsWindowClose::pumpEventsAgain, [&] { PumpEvents(); });
}

bool ResultsWindow::eventFilter(QObject* watched, QEvent* event) {
    pointer_.hoverControl(watched, event, {resultList_->viewport(), outputFolderEdit_},
                          {outputFolderFrame_});
    return QWidget::eventFilter(watched, event);
}

void ResultsWindow::mouseMoveEvent(QMouseEvent* event) {
    pointer_.hoverBackground(*event);
    QWidget::mouseMoveEvent(event);
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
    if (!state_.mayCloseResultsNow()) {
        // The save is in the middle of its rows; the window closes when it is done.
        event->ignore();
        return;
    }
    cleanUpOnClose();
    event->accept();
    RequestQuit();
}

} // namespace tarnwick::results
