/*
 * Widget tests for MainWindow, reaching its widgets through accessor methods and driving start-up
 * through load(). Each test builds a Program, puts any optional files into its folder, then
 * constructs the window. The tests check layout, fonts, focus order, cursor and skin loading,
 * error reporting, hover pointers, the help box, the file list and closing. A failing load step
 * must yield one recorded message and must let the later steps run. Closing sets the process-wide
 * quit request, which the last test clears again.
 */
#include "CursorFile.h"
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "app/MainWindow.h"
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

using namespace tarnwick::common;
using namespace tarnwick::filelist;
using namespace tarnwick::app;

namespace {
// Reports from MainWindow::load must carry this same location text. Tests append the failing
// step's line and two carriage returns, so a match also tells which step failed.
const QString kLoad = QStringLiteral("in Pellmoor2021/08/31.Form1.Form_Load ");

// Makes the parent folders first, since the skin sits at x/o.cjs. A failing QVERIFY returns only
// from this helper; the calling test then fails on its own later checks.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Transparent 32 by 32 image with an opaque block over columns 10 to 21 and rows 4 to 27, so the
// hot spot (15, 5) lies on a visible pixel.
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
    // Built in declaration order, so ui and folder exist before context takes them. The ScriptedUi
    // records every message box instead of showing it, which lets tests count and read reports.
    AppContext context{ui, folder.path(), QString()};
};
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutFollowsTheTwipGrid() {
        Program program;
        MainWindow form(program.context);
        form.load();

        QCOMPARE(form.size(), QSize(536, 353));
        // Equal minimum and maximum sizes keep the window fixed at this size.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        struct Expected {
            QWidget* widget;
            QRect geometry;
        };
        const Expected expected[] = {
            {form.helpButton(), {8, 8, 520, 27}},
            {form.fileListView(), {8, 42, 520, 169}},
            {form.addFilesButton(), {8, 217, 256, 27}},
            {form.addFolderButton(), {272, 217, 256, 27}},
            {form.clearListButton(), {8, 251, 256, 27}},
            {form.loadSamplesButton(), {272, 251, 256, 27}},
            {form.startButton(), {8, 285, 520, 27}},
            {form.progressBar(), {8, 319, 520, 27}},
        };
        for (const Expected& e : expected)
            QCOMPARE(e.widget->geometry(), e.geometry);

        QCOMPARE(form.helpButton()->text(), QStringLiteral("Help"));
        QCOMPARE(form.addFilesButton()->text(), QStringLiteral("Add TGA File(s)"));
        QCOMPARE(form.addFolderButton()->text(), QStringLiteral("Add All TGA File(s) In Folder"));
        QCOMPARE(form.clearListButton()->text(), QStringLiteral("Clear List"));
        QCOMPARE(form.loadSamplesButton()->text(), QStringLiteral("Load Sample/Example Files"));
        QCOMPARE(form.startButton()->text(), QStringLiteral("Start Reducing"));
        QCOMPARE(form.progressBar()->caption(), QStringLiteral("Progress Bar"));
        QCOMPARE(form.progressBar()->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(form.fileListView()->toolTip(),
                 QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                "Move | line to right and out of window to reveal full names."));

        QCOMPARE(form.startButton()->font().pointSizeF(), 11.25);
        QVERIFY(form.startButton()->font().bold());
        QCOMPARE(form.fileListView()->font().pointSizeF(), 9.0);
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
    }

    void tabOrderStartsAtTheList() {
        Program program;
        MainWindow form(program.context);
        QList<QWidget*> order;
        // Walks the focus chain from the list and keeps only the window's direct children, so
        // widgets nested deeper are skipped and only the eight top-level controls count.
        for (QWidget* w = form.fileListView(); order.size() < 8; w = w->nextInFocusChain()) {
            if (w->parentWidget() == &form)
                order << w;
        }
        const QList<QWidget*> expected = {form.fileListView(),      form.progressBar(),
                                          form.helpButton(),        form.addFilesButton(),
                                          form.addFolderButton(),   form.clearListButton(),
                                          form.loadSamplesButton(), form.startButton()};
        QCOMPARE(order, expected);
    }

    void startUpWithoutOptionalFiles() {
        Program program;
        MainWindow form(program.context);
        // Columns are created by load(), not by the constructor.
        QCOMPARE(form.fileListView()->columnCount(), 0);
        form.load();

        QVERIFY(program.ui.messages.isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
        QCOMPARE(program.context.appTitle, QStringLiteral("Tarnwick"));
        QVERIFY(!form.windowIcon().isNull());
        QVERIFY(!form.pointer().hasCustomCursor());
        QCOMPARE(form.fileListView()->columnCount(), 1);
        QCOMPARE(form.fileListView()->headerItem()->text(0), QStringLiteral("TGA File(s)"));
        QCOMPARE(form.fileListView()->columnWidth(0), 467); // 7000 twips
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(form.styleSheet().isEmpty());
    }

    void startUpWithCursorAndSkin() {
        Program program;
        // A real cursor file with hot spot (15, 5), and a skin whose one rule can be found again
        // in the window's style sheet.
        WriteCursorFile(program.folder.filePath("HAND-M.CUR"), handImage(), 15, 5);
        writeFile(program.folder.filePath("x/o.cjs"), "QPushButton { color: rgb(1, 2, 3); }");
        MainWindow form(program.context);
        form.load();

        QVERIFY(program.ui.messages.isEmpty());
        QVERIFY(form.pointer().hasCustomCursor());
        // A loaded cursor appears only once the pointer is set to the custom value.
        form.pointer().set(kPointerCustom);
        QCOMPARE(form.cursor().hotSpot(), QPoint(15, 5));
        QCOMPARE(form.cursor().pixmap().size(), QSize(32, 32));
        QVERIFY(form.styleSheet().contains(QStringLiteral("rgb(1, 2, 3)")));
        // When a skin is applied, the window background takes the button color instead of white.
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
    }

    void unreadableCursorIsReportedAndStartUpGoesOn() {
        Program program;
        writeFile(program.folder.filePath("HAND-M.CUR"), "not a cursor at all");
        MainWindow form(program.context);
        form.load();

        QCOMPARE(program.ui.messages.size(), 1);
        // One report only, from the cursor step; the header and width checks show that start-up
        // went on past it.
        QVERIFY(program.ui.messages[0].text.contains(kLoad + QStringLiteral("at line 108\r\r")));
        QVERIFY(!form.pointer().hasCustomCursor());
        QCOMPARE(form.fileListView()->headerItem()->text(0), QStringLiteral("TGA File(s)"));
        QCOMPARE(form.fileListView()->columnWidth(0), 467);
    }

    void skinPathThatIsNoFileIsIgnored() {
        Program program;
        // A folder at the skin path is not a file, so loading ignores it silently and keeps the
        // white background.
        QDir(program.folder.path()).mkpath("x/o.cjs");
        MainWindow form(program.context);
        form.load();
        QVERIFY(program.ui.messages.isEmpty());
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(form.styleSheet().isEmpty());
    }

    void failingFirstStepIsReportedAndStartUpGoesOn() {
        Program program;
        // A skin file that opens but cannot be read, whatever the rights of the test: the
        // kernel refuses to read a process's own memory from its start.
#ifdef Q_OS_WIN
        // Wine shows Linux's /proc/self/mem as a file too, but QFile::link makes a shortcut
        // to it there, an ordinary file that reads well.
        QSKIP("/proc/self/mem cannot be linked to on Windows: QFile::link makes a shortcut");
#endif
        if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
            QSKIP("no /proc/self/mem to stand in for an unreadable skin file");
        QDir(program.folder.path()).mkpath("x");
        // The link makes x/o.cjs a file that opens but cannot be read, so the skin step fails
        // instead of being skipped.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), program.folder.filePath("x/o.cjs")));
        MainWindow form(program.context);
        form.load();

        QCOMPARE(program.ui.messages.size(), 1);
        // The skin step is reported once; the title and list header still come out as usual, so
        // the later steps ran.
        QVERIFY(program.ui.messages[0].text.contains(kLoad + QStringLiteral("at line 100\r\r")));
        QVERIFY(form.styleSheet().isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Tarnwick"));
        QCOMPARE(program.context.appTitle, QStringLiteral("Tarnwick"));
        QCOMPARE(form.fileListView()->headerItem()->text(0), QStringLiteral("TGA File(s)"));
        QCOMPARE(form.fileListView()->columnWidth(0), 467);
    }

    void hoverRuleNeverReplacesTheHourglass() {
        Program program;
        MainWindow form(program.context);
        form.load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // A move reaches the window through the platform's queue, which Windows' event
        // loop may empty only on a later turn.
        QTest::mouseMove(form.startButton());
        // QTRY_COMPARE re-checks while processing events until it passes or times out. Without a
        // cursor file, the custom pointer shows as the pointing hand.
        QTRY_COMPARE(form.pointer().value(), int(kPointerCustom));
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(&form, QPoint(2, 2));
        QTRY_COMPARE(form.pointer().value(), int(kPointerDefault));
        QTest::mouseMove(form.loadSamplesButton());
        QTRY_COMPARE(form.pointer().value(), int(kPointerCustom));
        QTest::mouseMove(form.fileListView()->viewport(), QPoint(20, 20));
        QTRY_COMPARE(form.pointer().value(), int(kPointerDefault));

        // After the pointer is set to busy, the plain QCOMPARE below holds whether or not each
        // move has arrived yet, as long as hovering never replaces the hourglass.
        form.pointer().set(kPointerBusy);
        for (QWidget* over :
             {static_cast<QWidget*>(form.addFilesButton()), static_cast<QWidget*>(&form),
              form.fileListView()->viewport(), static_cast<QWidget*>(form.helpButton())}) {
            QTest::mouseMove(over, QPoint(3, 3));
            QCOMPARE(form.pointer().value(), int(kPointerBusy));
            QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        }
    }

    void helpShowsTheContactNoticeUnderTheAppTitle() {
        Program program;
        MainWindow form(program.context);
        form.load();
        // Set after load(), so the box title must come from the context when the button is
        // clicked, not from the window caption.
        program.context.appTitle = QStringLiteral("App Title Not Caption");
        QTest::mouseClick(form.helpButton(), Qt::LeftButton);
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
        MainWindow form(program.context);
        form.load();
        FileList& list = form.fileList();
        QCOMPARE(list.count(), 0);
        QVERIFY(!ListContains(list, QStringLiteral("/a/b.tga")));
        // A repeated path and one differing only in case are both kept. Items count from one, and
        // ListContains matches whole paths with case.
        list.add(QStringLiteral("/a/b.tga"));
        list.add(QStringLiteral("/a/B.tga"));
        list.add(QStringLiteral("/a/b.tga"));
        QCOMPARE(list.count(), 3);
        QCOMPARE(form.fileListView()->topLevelItemCount(), 3);
        QCOMPARE(list.itemText(1), QStringLiteral("/a/b.tga"));
        QCOMPARE(list.itemText(2), QStringLiteral("/a/B.tga"));
        QVERIFY(ListContains(list, QStringLiteral("/a/B.tga")));
        QVERIFY(!ListContains(list, QStringLiteral("/a/b.TGA")));
        QVERIFY(!ListContains(list, QStringLiteral("/a/b")));
    }

    void closingEndsTheProgram() {
        Program program;
        MainWindow form(program.context);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!QuitRequested());
        QVERIFY(form.close());
        QVERIFY(QuitRequested());
        // The quit request outlives this window in the process; clearing it keeps later tests from
        // starting with a quit already asked for.
        ClearQuitRequest();
    }
};

// A full application main is needed here because the tests create and show widgets.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
