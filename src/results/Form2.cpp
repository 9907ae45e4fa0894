#include "results/Form2.h"

#include "common/ApplicationError.h"
#include "common/ButtonFaceColours.h"
#include "common/DeferredSettings.h"
#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/ProgramIcon.h"
#include "common/Quit.h"
#include "common/Settings.h"
#include "common/Twips.h"
#include "common/WindowFont.h"
#include "reduce/RunFolder.h"
#include "reduce/TempFolder.h"
#include "results/DesktopFolder.h"
#include "results/SaveResults.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const QString kLocation = QStringLiteral("in Pellmoor2021/08/31.Form2.");
const QString kOutputFolderKey = QStringLiteral("Output Folder");
const QString kLastFolderDotKey = QStringLiteral("LastFolderDot");

void setColumn(QTreeWidget& list, int column, const QString& header) {
    if (list.columnCount() < column + 1)
        list.setColumnCount(column + 1);
    list.headerItem()->setText(column, header);
}
} // namespace

Form2::Form2(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context), pointer_(*this) {
    setFixedSize(Twips(8040), Twips(4740));
    setFont(ArialBold(9));
    setMouseTracking(true);

    ListView1 = new QTreeWidget(this);
    ListView1->setGeometry(Twips(120), Twips(120), Twips(7800), Twips(3135));
    ListView1->setFont(ArialBold(9));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->header()->setStretchLastSection(false);
    // The load steps add the columns; until then the list has none.
    ListView1->setColumnCount(0);
    ListView1->setMouseTracking(true);
    ListView1->viewport()->setMouseTracking(true);
    ListView1->viewport()->installEventFilter(this);

    Frame1 = new QGroupBox(QStringLiteral("Save File(s) To This Folder"), this);
    Frame1->setGeometry(Twips(120), Twips(3300), Twips(7800), Twips(810));
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);

    Text1 = new QLineEdit(Frame1);
    Text1->setGeometry(Twips(240), Twips(300), Twips(6540), Twips(345));
    Text1->setMouseTracking(true);
    Text1->installEventFilter(this);

    PushButton7 = addButton(Frame1, QStringLiteral("..."), 6960, 300, 600, 345, 11.25);
    PushButton8 = addButton(this, QStringLiteral("< Back"), 120, 4220, 3840, 405, 11.25);
    PushButton6 = addButton(this, QStringLiteral("Save Results"), 4080, 4220, 3840, 405, 11.25);

    setTabOrder(ListView1, Text1);
    setTabOrder(Text1, PushButton7);
    setTabOrder(PushButton7, PushButton8);
    setTabOrder(PushButton8, PushButton6);
    setTabOrder(PushButton6, Frame1);

    connect(Text1, &QLineEdit::textChanged, this, &Form2::Text1_Change);
    connect(PushButton6, &QPushButton::clicked, this, &Form2::PushButton6_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form2::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form2::PushButton8_Click);
}

Form2::~Form2() = default;

QPushButton* Form2::addButton(QWidget* parent, const QString& caption, int left, int top, int width,
                              int height, double points) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
    button->setFont(ArialBold(points));
    button->setMouseTracking(true);
    button->installEventFilter(this);
    return button;
}

void Form2::Form_Load() {
    ErrorTrap trap(context_.ui, kLocation + QStringLiteral("Form_Load "));
    const QString cursorFile = context_.programFolder + QStringLiteral("/HAND-M.CUR");

    trap.step(100, [&] { SetButtonFaceColours(*this); });
    trap.step(104, [&] { setWindowTitle(QString::fromLatin1(kProductTitle)); });
    trap.step(104, [&] { setWindowIcon(ProgramIcon()); });
    if (trap.test(106, [&] { return FileExists(cursorFile); }))
        trap.step(108, [&] { pointer_.setCustomCursor(LoadCursorFile(cursorFile)); });
    // The default is worked out first, so a desktop that cannot be found fails the whole
    // step and leaves the field empty even when a folder is stored.
    trap.step(110, [&] { Text1->setText(ReadSetting(kOutputFolderKey, GetDesktopFolder())); });
    trap.step(112, [&] { setColumn(*ListView1, 0, QStringLiteral("Preview")); });
    trap.step(114, [&] { setColumn(*ListView1, 1, QStringLiteral("Size Before")); });
    trap.step(116, [&] { setColumn(*ListView1, 2, QStringLiteral("Size After")); });
    trap.step(118, [&] { ListView1->setColumnWidth(0, Twips(5000)); });
    trap.step(120, [&] { ListView1->setColumnWidth(1, Twips(1300)); });
    trap.step(122, [&] { ListView1->setColumnWidth(2, Twips(1300)); });
}

QString Form2::runFolderPath() const {
    return runFolder_ ? runFolder_->path() : QString();
}

void Form2::Text1_Change() {
    // Every change is stored as it stands, but written once typing rests, so a large
    // store never holds up the keys. A store that cannot be written loses only this
    // remembered value; the field keeps working.
    WriteSettingSoon(kOutputFolderKey, Text1->text());
}

void Form2::PushButton6_Click() {
    // One save at a time: a second click while saving pumps events is dropped.
    if (saving_)
        return;
    saving_ = true;
    // The folder is taken once, so typing in the field during a long save cannot send
    // half of the copies elsewhere.
    SaveResults(context_.ui, context_.appTitle, Text1->text(), rowInputs_, mColFiles);
    saving_ = false;
    if (closePending_) {
        closePending_ = false;
        backPending_ = false;
        close();
    } else if (backPending_) {
        backPending_ = false;
        PushButton8_Click();
    }
}

void Form2::PushButton7_Click() {
    ErrorTrap trap(context_.ui, kLocation + QStringLiteral("PushButton7_Click "));
    QString folder;
    trap.step(100, [&] {
        folder = context_.ui.browseForFolder(this, QStringLiteral("Please select folder:"),
                                             ReadSetting(kLastFolderDotKey, QString()));
    });
    if (trap.test(102, [&] { return folder.isEmpty(); }))
        return;
    bool endsInSeparator = false;
    trap.step(104, [&] {
        WriteSetting(kLastFolderDotKey, folder);
        endsInSeparator = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
    });
    // A drive or file-system root comes back with its separator; any other folder gets one.
    if (!endsInSeparator)
        trap.step(106, [&] { Text1->setText(QDir::toNativeSeparators(folder) + PathSeparator()); });
    else
        trap.step(108, [&] { Text1->setText(QDir::toNativeSeparators(folder)); });
}

void Form2::PushButton8_Click() {
    if (saving_) {
        backPending_ = true;
        return;
    }
    ErrorTrap trap(context_.ui, kLocation + QStringLiteral("PushButton8_Click "));
    deleteWorkingFiles(trap, 106);
    trap.step(108, [&] { PumpEvents(); });
    trap.step(110, [&] { PumpEvents(); });
    trap.step(112, [&] { emit backToMainWindow(); });
    trap.step(114, [&] { hide(); });
}

void Form2::deleteWorkingFiles(ErrorTrap& trap, int folderStep) {
    // Both ways out of the window count the files at step 100 and delete each at 102;
    // only the step that closes the loop and removes the run's folder differs.
    qsizetype n = 0;
    trap.step(100, [&] { n = mColFiles.size(); });
    for (qsizetype i = 0; i < n; ++i)
        trap.step(102, [&] { RemoveFile(mColFiles.value(i)); });
    trap.step(folderStep, [&] { runFolder_.reset(); });
}

void Form2::Form_QueryUnload() {
    ErrorTrap trap(context_.ui, kLocation + QStringLiteral("Form_QueryUnload "));
    deleteWorkingFiles(trap, 104);
    trap.step(106, [&] { PumpEvents(); });
    trap.step(108, [&] { PumpEvents(); });
}

void Form2::clearRows() {
    ListView1->clear();
}

void Form2::replaceFileCollection() {
    mColFiles.clear();
    rowInputs_.clear();
}

void Form2::keepRunFolder(std::unique_ptr<RunFolder> folder) {
    runFolder_ = std::move(folder);
}

int Form2::addRow(const QString& name) {
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    ListView1->addTopLevelItem(item);
    return ListView1->topLevelItemCount();
}

void Form2::setSizeBefore(int row, const QString& text) {
    QTreeWidgetItem* item = ListView1->topLevelItem(row - 1);
    if (!item)
        throw ApplicationError(QStringLiteral("Object variable not set"));
    item->setText(1, text);
}

void Form2::appendWorkingFile(const QString& working, const QString& input) {
    mColFiles.append(working);
    rowInputs_.append(input);
}

void Form2::setSizeAfter(int row, const QString& text) {
    QTreeWidgetItem* item = ListView1->topLevelItem(row - 1);
    if (!item)
        throw ApplicationError(QStringLiteral("Object variable not set"));
    item->setText(2, text);
}

bool Form2::overChildOfFrame(QEvent* event) const {
    // A move that a control inside the frame leaves unhandled reaches the frame too;
    // only the frame's own surface asks for the default pointer.
    if (event->type() != QEvent::MouseMove)
        return false;
    return Frame1->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) != nullptr;
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (qobject_cast<QPushButton*>(watched))
            pointer_.hover(kPointerCustom);
        else if (watched == ListView1->viewport() || watched == Text1)
            pointer_.hover(kPointerDefault);
        else if (watched == Frame1 && !overChildOfFrame(event))
            pointer_.hover(kPointerDefault);
    }
    return QWidget::eventFilter(watched, event);
}

void Form2::mouseMoveEvent(QMouseEvent* event) {
    if (!childAt(event->position().toPoint()))
        pointer_.hover(kPointerDefault);
    QWidget::mouseMoveEvent(event);
}

void Form2::closeEvent(QCloseEvent* event) {
    if (saving_) {
        // The save is in the middle of its rows; the window closes when it is done.
        closePending_ = true;
        event->ignore();
        return;
    }
    Form_QueryUnload();
    event->accept();
    RequestQuit();
}
