/*
 * Builds the main window: a fixed-size white form, laid out in twips, with a file list, six
 * buttons and a captioned progress bar. The help and list buttons each call a handler that hands
 * the work to file-list helpers, using the shared context and mostly running as numbered ErrorTrap
 * steps. Form_Load finishes setup after construction: it applies the skin, title and icon, makes
 * the short app title used by message boxes, sets an optional custom cursor and the sample list,
 * and adds the list's single column. The event filter and the mouse-move handler switch the
 * pointer between default and custom as the mouse crosses the list, the buttons and the
 * background. Closing the window requests that the program quit.
 */
#include "app/Form1.h"

#include "app/AppTitle.h"
#include "app/SampleFiles.h"
#include "app/Skin.h"
#include "common/CaptionedProgressBar.h"
#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/LocationTexts.h"
#include "common/ProgramIcon.h"
#include "common/Quit.h"
#include "common/Twips.h"
#include "common/WindowFont.h"
#include "filelist/AddFiles.h"
#include "filelist/FileListEvents.h"
#include "filelist/FolderScan.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

// The flags give a title, a system menu, and minimize and close buttons but no maximize button,
// which fits the fixed size set below. pointer_ is bound to this form.
Form1::Form1(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context), pointer_(*this) {
    setFixedSize(Twips(8040), Twips(5295));
    setFont(ArialBold(9));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Without auto-fill, the white Window colour in the palette is not painted behind the child
    // widgets.
    setAutoFillBackground(true);
    // Tracking lets mouseMoveEvent fire with no button pressed, so the pointer follows the mouse
    // over the bare background.
    setMouseTracking(true);

    PushButton5 = addButton(QStringLiteral("Help"), 120, 120, 7800);

    ListView1 = new QTreeWidget(this);
    ListView1->setGeometry(Twips(120), Twips(630), Twips(7800), Twips(2535));
    ListView1->setFont(ArialBold(9));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->header()->setStretchLastSection(false);
    ListView1->setToolTip(QStringLiteral(
        "Drag and drop files here. Double-click item to remove it. Move | line to right and "
        "out of window to reveal full names."));
    // The start-up sequence adds the one column; until then the list has none.
    ListView1->setColumnCount(0);
    // The viewport, not the tree widget, receives the list's mouse events, so it needs its own
    // tracking and this filter for eventFilter to see them.
    ListView1->setMouseTracking(true);
    ListView1->viewport()->setMouseTracking(true);
    ListView1->viewport()->installEventFilter(this);
    // Built only now, after ListView1 exists, because it wraps that widget; fileListEvents_ then
    // takes both.
    fileList_.emplace(*ListView1);
    fileListEvents_ = new FileListEvents(*ListView1, *fileList_, pointer_, context_);

    PushButton1 = addButton(QStringLiteral("Add TGA File(s)"), 120, 3250, 3840);
    PushButton3 = addButton(QStringLiteral("Add All TGA File(s) In Folder"), 4080, 3250, 3840);
    PushButton7 = addButton(QStringLiteral("Clear List"), 120, 3760, 3840);
    PushButton8 = addButton(QStringLiteral("Load Sample/Example Files"), 4080, 3760, 3840);
    PushButton2 = addButton(QStringLiteral("Start Reducing"), 120, 4270, 7800);

    ProgressBar1 = new CaptionedProgressBar(this);
    ProgressBar1->setGeometry(Twips(120), Twips(4790), Twips(7800), Twips(405));
    ProgressBar1->setCaption(QStringLiteral("Progress Bar"));

    setTabOrder(ListView1, ProgressBar1);
    setTabOrder(ProgressBar1, PushButton5);
    setTabOrder(PushButton5, PushButton1);
    setTabOrder(PushButton1, PushButton3);
    setTabOrder(PushButton3, PushButton7);
    setTabOrder(PushButton7, PushButton8);
    setTabOrder(PushButton8, PushButton2);

    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
}

// Every button shares the 405-twip height and the font, and reports hover through eventFilter so
// the custom pointer shows over it.
QPushButton* Form1::addButton(const QString& caption, int left, int top, int width) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(Twips(left), Twips(top), Twips(width), Twips(405));
    button->setFont(ArialBold(11.25));
    button->setMouseTracking(true);
    button->installEventFilter(this);
    return button;
}

void Form1::Form_Load() {
    ErrorTrap trap(context_.ui, location::kMainWindowLoad);
    const QString cursorFile = context_.programFolder + QStringLiteral("/HAND-M.CUR");

    trap.step(100, [&] { ApplySkin(*this, context_.programFolder); });
    trap.step(104, [&] { setWindowTitle(QString::fromLatin1(kProductTitle)); });
    trap.step(104, [&] { setWindowIcon(ProgramIcon()); });
    trap.step(104, [&] { context_.appTitle = MakeAppTitle(QString::fromLatin1(kProductTitle)); });
    // The custom cursor loads only when its file exists; otherwise step 108 is skipped.
    if (trap.test(106, [&] { return FileExists(cursorFile); }))
        trap.step(108, [&] { pointer_.setCustomCursor(LoadCursorFile(cursorFile)); });
    // Asked twice: a first recording that found no sample, or failed, gets a second try.
    for (const int step : {110, 126}) {
        trap.step(step, [&] {
            if (SampleListMissing())
                RecordSampleList(context_.programFolder);
        });
    }
    // Setting the labels creates the single column the constructor held back, so the next step has
    // a column 0 to size.
    trap.step(128, [&] { ListView1->setHeaderLabels({QStringLiteral("TGA File(s)")}); });
    trap.step(130, [&] { ListView1->setColumnWidth(0, Twips(7000)); });
}

void Form1::PushButton5_Click() {
    ErrorTrap trap(context_.ui, location::kHelp);
    trap.step(100, [&] {
        // The help box takes as its caption the app title made in Form_Load.
        context_.ui.message(QStringLiteral("Questions? Please contact Team Vantorel at "
                                           "https://vantorel.example/contact"),
                            context_.appTitle);
    });
}

void Form1::PushButton1_Click() {
    AddPickedFiles(context_.ui, context_.appTitle, *fileList_);
}

void Form1::PushButton3_Click() {
    // The callback lets the folder scan set the pointer state while it runs.
    AddAllFilesInFolder(context_.ui, context_.appTitle, this, *fileList_,
                        [this](int pointer) { pointer_.set(pointer); });
}

void Form1::PushButton7_Click() {
    ClearList(context_.ui, *fileList_, pointer_.value());
}

void Form1::PushButton8_Click() {
    ErrorTrap trap(context_.ui, location::kLoadSamples);
    trap.step(100, [&] { LoadSampleFiles(fileList(), context_); });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Enter counts as well as MouseMove, so the pointer changes as soon as the mouse enters,
    // before any motion; the event is still passed on to the base class.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == ListView1->viewport())
            pointer_.hover(kPointerDefault);
        else if (qobject_cast<QPushButton*>(watched))
            pointer_.hover(kPointerCustom);
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    // Moves over a button that it leaves unhandled arrive here too; only the bare
    // background asks for the default pointer.
    if (!childAt(event->position().toPoint()))
        pointer_.hover(kPointerDefault);
    QWidget::mouseMoveEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the main window is accepted and also asks the program to quit.
    event->accept();
    RequestQuit();
}
