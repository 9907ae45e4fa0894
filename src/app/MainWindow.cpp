/*
 * Builds the main window's fixed layout of buttons, file list and progress bar, then runs a
 * start-up sequence through an ErrorTrap. Each failing step is reported and the next step still
 * runs. Button clicks go to small handlers that pass the shared AppContext, the file list wrapper
 * and the window pointer to the subsystems that do the work; "Start Reducing" is only re-emitted
 * as a signal. The pointer object is fed hover events and background mouse moves. The list gets
 * its header and column width only in load(), so load() has to follow construction.
 */
#include "app/MainWindow.h"

#include "app/AppTitle.h"
#include "app/SampleFiles.h"
#include "app/Skin.h"
#include "common/CaptionedProgressBar.h"
#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/LocationTexts.h"
#include "common/Paths.h"
#include "common/ProgramIcon.h"
#include "common/Quit.h"
#include "common/StepNumbers.h"
#include "common/Twips.h"
#include "common/WindowFont.h"
#include "common/WindowWidgets.h"
#include "filelist/AddFiles.h"
#include "filelist/FileListEvents.h"
#include "filelist/FolderScan.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

using namespace tarnwick::common;
using namespace tarnwick::filelist;

namespace tarnwick::app {

// The flags leave out a maximize button, and with the fixed size set below the user cannot resize
// the window.
MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context), pointer_(*this) {
    // Sizes and positions in this file are given in twips and converted by Twips, so the whole
    // layout keeps one unit.
    setFixedSize(Twips(8040), Twips(5295));
    setFont(ArialBold(9));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // Mouse tracking makes mouseMoveEvent fire without a button held, which the background hover
    // handling below relies on.
    setMouseTracking(true);

    helpButton_ = addButton(QStringLiteral("Help"), 120, 120, 7800);

    // The start-up sequence adds the one column; until then the list has none.
    fileListView_ = AddReportList(this, this, {120, 630, 7800, 2535});
    fileListView_->setToolTip(QStringLiteral(
        "Drag and drop files here. Double-click item to remove it. Move | line to right and "
        "out of window to reveal full names."));
    // The wrapper and the event handler both take the view by reference, so they are made only
    // after it exists; FileListEvents also shares the window's pointer and the context.
    fileList_.emplace(*fileListView_);
    fileListEvents_ = new FileListEvents(*fileListView_, *fileList_, pointer_, context_);

    addFilesButton_ = addButton(QStringLiteral("Add TGA File(s)"), 120, 3250, 3840);
    addFolderButton_ = addButton(QStringLiteral("Add All TGA File(s) In Folder"), 4080, 3250, 3840);
    clearListButton_ = addButton(QStringLiteral("Clear List"), 120, 3760, 3840);
    loadSamplesButton_ = addButton(QStringLiteral("Load Sample/Example Files"), 4080, 3760, 3840);
    startButton_ = addButton(QStringLiteral("Start Reducing"), 120, 4270, 7800);

    progressBar_ = new CaptionedProgressBar(this);
    progressBar_->setGeometry(Twips(120), Twips(4790), Twips(7800), Twips(405));
    progressBar_->setCaption(QStringLiteral("Progress Bar"));

    // Tab order runs list, progress bar, Help, then the four list buttons left to right and top to
    // bottom, then Start Reducing.
    setTabOrder(fileListView_, progressBar_);
    setTabOrder(progressBar_, helpButton_);
    setTabOrder(helpButton_, addFilesButton_);
    setTabOrder(addFilesButton_, addFolderButton_);
    setTabOrder(addFolderButton_, clearListButton_);
    setTabOrder(clearListButton_, loadSamplesButton_);
    setTabOrder(loadSamplesButton_, startButton_);

    connect(helpButton_, &QPushButton::clicked, this, &MainWindow::onHelp);
    connect(addFilesButton_, &QPushButton::clicked, this, &MainWindow::onAddFiles);
    connect(addFolderButton_, &QPushButton::clicked, this, &MainWindow::onAddFolder);
    connect(clearListButton_, &QPushButton::clicked, this, &MainWindow::onClearList);
    connect(loadSamplesButton_, &QPushButton::clicked, this, &MainWindow::onLoadSamples);
    // A signal-to-signal connection: the click is only re-emitted as startReducingRequested, for
    // whatever object runs the reduction.
    connect(startButton_, &QPushButton::clicked, this, &MainWindow::startReducingRequested);
}

QPushButton* MainWindow::addButton(const QString& caption, int left, int top, int width) {
    // Every button has this window as parent and is 405 twips tall; only the caption, position and
    // width vary.
    return AddButton(this, this, caption, {left, top, width, 405}, 11.25);
}

void MainWindow::load() {
    ErrorTrap trap(context_.ui, location::kMainWindowLoad);
    // Built once, before any step, so the exists test and the load use the same path.
    const QString cursorFile = JoinPath(context_.programFolder, QStringLiteral("HAND-M.CUR"));

    trap.step(step::mainWindowLoad::applySkin, [&] { ApplySkin(*this, context_.programFolder); });
    trap.step(step::mainWindowLoad::titleAndIcon,
              [&] { setWindowTitle(QString::fromLatin1(kProductTitle)); });
    trap.step(step::mainWindowLoad::titleAndIcon, [&] { setWindowIcon(ProgramIcon()); });
    trap.step(step::mainWindowLoad::titleAndIcon,
              [&] { context_.appTitle = MakeAppTitle(QString::fromLatin1(kProductTitle)); });
    // The cursor is loaded only when the test returns true; a missing file keeps the default
    // pointer.
    if (trap.test(step::mainWindowLoad::cursorFileExists, [&] { return FileExists(cursorFile); }))
        trap.step(step::mainWindowLoad::loadCursor,
                  [&] { pointer_.setCustomCursor(LoadCursorFile(cursorFile)); });
    // Asked twice: a first recording that found no sample, or failed, gets a second try.
    for (const int number :
         {step::mainWindowLoad::recordSamples, step::mainWindowLoad::recordSamplesAgain}) {
        // Each pass records only while the stored list is still missing, so after one success the
        // other pass does nothing.
        trap.step(number, [&] {
            if (SampleListMissing())
                RecordSampleList(context_.programFolder);
        });
    }
    trap.step(step::mainWindowLoad::listHeader,
              [&] { fileListView_->setHeaderLabels({QStringLiteral("TGA File(s)")}); });
    trap.step(step::mainWindowLoad::listColumnWidth,
              [&] { fileListView_->setColumnWidth(0, Twips(7000)); });
}

void MainWindow::onHelp() {
    ErrorTrap trap(context_.ui, location::kHelp);
    trap.step(step::help::showContact, [&] {
        context_.ui.message(QStringLiteral("Questions? Please contact Team Vantorel at "
                                           "https://vantorel.example/contact"),
                            context_.appTitle);
    });
}

void MainWindow::onAddFiles() {
    AddPickedFiles(context_.ui, context_.appTitle, *fileList_);
}

void MainWindow::onAddFolder() {
    // The hold lives for the whole folder add, and the callback hands it each pointer value the
    // add asks for.
    BusyHold busy(pointer_);
    AddAllFilesInFolder(context_.ui, context_.appTitle, this, *fileList_,
                        [&busy](int pointer) { busy.set(pointer); });
}

void MainWindow::onClearList() {
    // Passes the pointer's current value rather than the pointer object.
    ClearList(context_.ui, *fileList_, pointer_.value());
}

void MainWindow::onLoadSamples() {
    ErrorTrap trap(context_.ui, location::kLoadSamples);
    trap.step(step::loadSamples::load, [&] { LoadSampleFiles(fileList(), context_); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every watched event is offered to the pointer, with the list's viewport named as a hover
    // control; the base filter's result is returned, so this filter does not swallow the event.
    pointer_.hoverControl(watched, event, {fileListView_->viewport()});
    return QWidget::eventFilter(watched, event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    pointer_.hoverBackground(*event);
    QWidget::mouseMoveEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Accepting lets the window close, and RequestQuit then asks the program to end.
    event->accept();
    RequestQuit();
}

} // namespace tarnwick::app
