/*
 * Widget tests for Form1. Each test builds a Program, puts any optional files into its folder,
 * then constructs the form and usually calls Form_Load. The tests check geometry, fonts, focus
 * order, cursor and skin loading, error reports, hover pointers, the help box and the file list. A
 * failed load step must appear as one recorded message and must not stop the steps after it.
 * Closing the form sets the process-wide quit request, which the last test clears again.
 */
#include "CursorFile.h"
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "app/Form1.h"
#include "common/CaptionedProgressBar.h"
#include "common/ErrorTrap.h"
#include "common/Quit.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
// A failed load step's report must contain this location text. Tests append the step's line and
// two carriage returns, so a match also tells which step failed.
const QString kLoad = QStringLiteral("in Pellmoor2021/08/31.Form1.Form_Load ");

// Creates the parent folders first, since the skin lives at x/o.cjs. A failing QVERIFY returns
// only from this helper, so the calling test goes on and fails on its own later checks.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A 32 by 32 image, transparent except for an opaque block over columns 10 to 21 and rows 4 to 27;
// the hot spot (15, 5) used below falls inside it.
QImage handImage() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 4; y < 28; ++y)
        for (int x = 10; x < 22; ++x)
            image.setPixel(x, y, qRgba(20, 20, 20, 255));
    return image;
}

// A program folder of its own for each test, with whatever optional files it needs.
struct Program {
    IsolatedSettings settings;
    QTemporaryDir folder;
    ScriptedUi ui;
    // Members are built in declaration order, so ui and folder already exist when context takes
    // them; the ScriptedUi records message boxes instead of showing them.
    AppContext context{ui, folder.path(), QString()};
};
} // namespace

class Form1Test : public QObject {
    Q_OBJECT
private slots:
    void layoutFollowsTheTwipGrid() {
        Program program;
        Form1 form(program.context);
        form.Form_Load();

        QCOMPARE(form.size(), QSize(536, 353));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        struct Expected {
            QWidget* widget;
            QRect geometry;
        };
        const Expected expected[] = {
            {form.PushButton5, {8, 8, 520, 27}},   {form.ListView1, {8, 42, 520, 169}},
            {form.PushButton1, {8, 217, 256, 27}}, {form.PushButton3, {272, 217, 256, 27}},
            {form.PushButton7, {8, 251, 256, 27}}, {form.PushButton8, {272, 251, 256, 27}},
            {form.PushButton2, {8, 285, 520, 27}}, {form.ProgressBar1, {8, 319, 520, 27}},
        };
        for (const Expected& e : expected)
            QCOMPARE(e.widget->geometry(), e.geometry);

        QCOMPARE(form.PushButton5->text(), QStringLiteral("Help"));
        QCOMPARE(form.PushButton1->text(), QStringLiteral("Add TGA File(s)"));
        QCOMPARE(form.PushButton3->text(), QStringLiteral("Add All TGA File(s) In Folder"));
        QCOMPARE(form.PushButton7->text(), QStringLiteral("Clear List"));
        QCOMPARE(form.PushButton8->text(), QStringLiteral("Load Sample/Example Files"));
        QCOMPARE(form.PushButton2->text(), QStringLiteral("Start Reducing"));
        QCOMPARE(form.ProgressBar1->caption(), QStringLiteral("Progress Bar"));
        QCOMPARE(form.ProgressBar1->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(form.ListView1->toolTip(),
                 QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                "Move | line to right and out of window to reveal full names."));

        QCOMPARE(form.PushButton2->font().pointSizeF(), 11.25);
        QVERIFY(form.PushButton2->font().bold());
        QCOMPARE(form.ListView1->font().pointSizeF(), 9.0);
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
    }

    void tabOrderStartsAtTheList() {
        Program program;
        Form1 form(program.context);
        QList<QWidget*> order;
        // Follows the focus chain from the list and keeps only the form's direct children, so any
        // widget nested deeper does not count toward the eight.
        for (QWidget* w = form.ListView1; order.size() < 8; w = w->nextInFocusChain()) {
            if (w->parentWidget() == &form)
                order << w;
        }
        const QList<QWidget*> expected = {form.ListView1,   form.ProgressBar1, form.PushButton5,
                                          form.PushButton1, form.PushButton3,  form.PushButton7,
                                          form.PushButton8, form.PushButton2};
        QCOMPARE(order, expected);
    }

    void startUpWithoutOptionalFiles() {
        Program program;
        Form1 form(program.context);
        // No columns before Form_Load: the list header is set up by loading, not by the
        // constructor.
        QCOMPARE(form.ListView1->columnCount(), 0);
        form.Form_Load();

        QVERIFY(program.ui.messages.isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
        QCOMPARE(program.context.appTitle, QStringLiteral("Tarnwick"));
        QVERIFY(!form.windowIcon().isNull());
        QVERIFY(!form.pointer().hasCustomCursor());
        QCOMPARE(form.ListView1->columnCount(), 1);
        QCOMPARE(form.ListView1->headerItem()->text(0), QStringLiteral("TGA File(s)"));
        QCOMPARE(form.ListView1->columnWidth(0), 467); // 7000 twips
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(form.styleSheet().isEmpty());
    }

    void startUpWithCursorAndSkin() {
        Program program;
        WriteCursorFile(program.folder.filePath("HAND-M.CUR"), handImage(), 15, 5);
        writeFile(program.folder.filePath("x/o.cjs"), "QPushButton { color: rgb(1, 2, 3); }");
        Form1 form(program.context);
        form.Form_Load();

        QVERIFY(program.ui.messages.isEmpty());
        QVERIFY(form.pointer().hasCustomCursor());
        // A loaded cursor is not yet shown; the pointer must be switched to the custom value
        // before cursor() returns the loaded image.
        form.pointer().set(kPointerCustom);
        QCOMPARE(form.cursor().hotSpot(), QPoint(15, 5));
        QCOMPARE(form.cursor().pixmap().size(), QSize(32, 32));
        QVERIFY(form.styleSheet().contains(QStringLiteral("rgb(1, 2, 3)")));
        // With a skin applied, the window background follows the button color instead of staying
        // white.
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
    }

    void unreadableCursorIsReportedAndStartUpGoesOn() {
        Program program;
        writeFile(program.folder.filePath("HAND-M.CUR"), "not a cursor at all");
        Form1 form(program.context);
        form.Form_Load();

        QCOMPARE(program.ui.messages.size(), 1);
        // Exactly one report, from the cursor step; the header checks after it show that the later
        // steps still ran.
        QVERIFY(program.ui.messages[0].text.contains(kLoad + QStringLiteral("at line 108\r\r")));
        QVERIFY(!form.pointer().hasCustomCursor());
        QCOMPARE(form.ListView1->headerItem()->text(0), QStringLiteral("TGA File(s)"));
        QCOMPARE(form.ListView1->columnWidth(0), 467);
    }

    void skinPathThatIsNoFileIsIgnored() {
        Program program;
        // A folder where the skin file would be is not a file, so it is skipped without any
        // message.
        QDir(program.folder.path()).mkpath("x/o.cjs");
        Form1 form(program.context);
        form.Form_Load();
        QVERIFY(program.ui.messages.isEmpty());
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(form.styleSheet().isEmpty());
    }

    void failingFirstStepIsReportedAndStartUpGoesOn() {
        Program program;
        // A skin file that opens but cannot be read, whatever the rights of the test: the
        // kernel refuses to read a process's own memory from its start.
        if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
            QSKIP("no /proc/self/mem to stand in for an unreadable skin file");
        QDir(program.folder.path()).mkpath("x");
        // The link makes x/o.cjs a file that opens but fails to read, so the skin step itself
        // fails instead of being skipped.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), program.folder.filePath("x/o.cjs")));
        Form1 form(program.context);
        form.Form_Load();

        QCOMPARE(program.ui.messages.size(), 1);
        QVERIFY(program.ui.messages[0].text.contains(kLoad + QStringLiteral("at line 100\r\r")));
        QVERIFY(form.styleSheet().isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
        QCOMPARE(program.context.appTitle, QStringLiteral("Tarnwick"));
        QCOMPARE(form.ListView1->headerItem()->text(0), QStringLiteral("TGA File(s)"));
        QCOMPARE(form.ListView1->columnWidth(0), 467);
    }

    void hoverRuleNeverReplacesTheHourglass() {
        Program program;
        Form1 form(program.context);
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTest::mouseMove(form.PushButton2);
        // Over a button the pointer turns custom, which shows as the pointing hand when no cursor
        // file was loaded; over the form or the list it turns back to default.
        QCOMPARE(form.pointer().value(), int(kPointerCustom));
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(&form, QPoint(2, 2));
        QCOMPARE(form.pointer().value(), int(kPointerDefault));
        QTest::mouseMove(form.PushButton8);
        QCOMPARE(form.pointer().value(), int(kPointerCustom));
        QTest::mouseMove(form.ListView1->viewport(), QPoint(20, 20));
        QCOMPARE(form.pointer().value(), int(kPointerDefault));

        // Once the pointer is busy, hovering over any widget must leave the hourglass in place.
        form.pointer().set(kPointerBusy);
        for (QWidget* over :
             {static_cast<QWidget*>(form.PushButton1), static_cast<QWidget*>(&form),
              form.ListView1->viewport(), static_cast<QWidget*>(form.PushButton5)}) {
            QTest::mouseMove(over, QPoint(3, 3));
            QCOMPARE(form.pointer().value(), int(kPointerBusy));
            QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        }
    }

    void helpShowsTheContactNoticeUnderTheAppTitle() {
        Program program;
        Form1 form(program.context);
        form.Form_Load();
        // Changed after loading, so the box title must come from the context at click time, not
        // from the window caption.
        program.context.appTitle = QStringLiteral("App Title Not Caption");
        QTest::mouseClick(form.PushButton5, Qt::LeftButton);
        QCOMPARE(program.ui.messages.size(), 1);
        const ShownMessage& box = program.ui.messages[0];
        QCOMPARE(box.text, QStringLiteral("Questions? Please contact Team Vantorel at "
                                          "https://vantorel.example/contact"));
        QCOMPARE(box.title, QStringLiteral("App Title Not Caption"));
        QCOMPARE(box.icon, MessageIcon::None);
        QCOMPARE(box.buttons, MessageButtons::Ok);
    }

    void fileListAddressesItemsFromOne() {
        Program program;
        Form1 form(program.context);
        form.Form_Load();
        FileList& list = form.fileList();
        QCOMPARE(list.count(), 0);
        QVERIFY(!ListContains(list, QStringLiteral("/a/b.tga")));
        // A repeated path and one that differs only in case are both kept. Items are numbered from
        // one, and ListContains matches whole paths with case.
        list.add(QStringLiteral("/a/b.tga"));
        list.add(QStringLiteral("/a/B.tga"));
        list.add(QStringLiteral("/a/b.tga"));
        QCOMPARE(list.count(), 3);
        QCOMPARE(form.ListView1->topLevelItemCount(), 3);
        QCOMPARE(list.itemText(1), QStringLiteral("/a/b.tga"));
        QCOMPARE(list.itemText(2), QStringLiteral("/a/B.tga"));
        QVERIFY(ListContains(list, QStringLiteral("/a/B.tga")));
        QVERIFY(!ListContains(list, QStringLiteral("/a/b.TGA")));
        QVERIFY(!ListContains(list, QStringLiteral("/a/b")));
    }

    void closingEndsTheProgram() {
        Program program;
        Form1 form(program.context);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!QuitRequested());
        QVERIFY(form.close());
        QVERIFY(QuitRequested());
        // The quit request is process-wide; clearing it keeps later tests in this process from
        // seeing a quit they never asked for.
        ClearQuitRequest();
    }
};

// QTEST_MAIN rather than the GUI-less form, since these tests create and show widgets.
QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
