/*
 * Drives a full main window through synthetic mouse, key and drop events to check how its file
 * list removes, swaps, shows and adds items. Each test builds its own Window, which loads and
 * shows the form and then offers helpers that address items by 1-based index, the numbering the
 * form's file list uses. Mouse and drop events are sent synchronously to the list's viewport, so a
 * check placed right after a call sees that call's full effect. Several tests replace the drag
 * handler's cursorPosition to fix the screen row it reads, and a few use zero-interval timers to
 * watch the pointer while a long operation pumps events.
 */
#include "CursorFile.h"
#include "IsolatedSettings.h"
#include "ScriptedUi.h"
#include "TreeFixture.h"
#include "app/MainWindow.h"
#include "filelist/FileListEvents.h"

#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

using namespace tarnwick::common;
using namespace tarnwick::app;

namespace {
// A main window of its own for each test, loaded and on the (offscreen) screen.
struct Window {
    // Declaration order is construction order: context is built from ui and the program folder
    // path, and form is built from context, so moving a line below one that uses it would hand
    // over an unbuilt member. settings comes first, so it is built before the form and destroyed
    // after it.
    IsolatedSettings settings;
    QTemporaryDir programFolder;
    ScriptedUi ui;
    AppContext context{ui, programFolder.path(), QString()};
    MainWindow form{context};

    // load() runs before show(), and the wait for exposure means the item rectangles and viewport
    // height that tests read belong to a shown window; the wait's result is ignored.
    Window() {
        form.load();
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
    }

    QTreeWidget& list() { return *form.fileListView(); }
    QWidget* area() { return form.fileListView()->viewport(); }

    void fill(const QStringList& texts) {
        for (const QString& text : texts)
            form.fileList().add(text);
    }

    // Reads the stored paths through fileList(), whose items run from 1 to count(), so the result
    // can differ from what shown() reads off the widget.
    QStringList texts() {
        QStringList all;
        for (int i = 1; i <= form.fileList().count(); ++i)
            all.append(form.fileList().itemText(i));
        return all;
    }

    // What the user reads in the list, top to bottom.
    QStringList shown() {
        QStringList all;
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            all.append(list().topLevelItem(i)->text(0));
        return all;
    }

    // Takes a 1-based index like the file list and converts it for the widget, whose top-level
    // items start at 0; the point is in viewport coordinates, which is what mouse() expects.
    QPoint centreOf(int index) {
        return list().visualItemRect(list().topLevelItem(index - 1)).center();
    }

    int selectedIndex() { return form.fileList().selectedIndex(); }

    // Sets the widget's current item directly, with no mouse events, using a 1-based index.
    void select(int index) { list().setCurrentItem(list().topLevelItem(index - 1)); }

    // Mouse events go straight to the list's item area: the list sees them as the
    // platform delivers them, and no two presses of different tests ever count as
    // one double-click.
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, area()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(area(), &event);
    }
    void pressItem(int index) {
        mouse(QEvent::MouseButtonPress, centreOf(index), Qt::LeftButton, Qt::LeftButton);
    }
    void moveHeldTo(const QPoint& at) {
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    void release(const QPoint& at) {
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // The four events come in the order a platform gives them, so the first press acts as a plain
    // press and can change the selection before the double-click event arrives.
    void doubleClick(const QPoint& at) {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
    }

    void pressKey(Qt::Key key) { QTest::keyClick(&list(), key); }
};

// The caller owns the returned object until dragAndDrop deletes it.
QMimeData* fileDrop(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Delivers a drag over the list and then the drop, as the platform does; returns
// whether the list took the drag and the drop.
std::pair<bool, bool> dragAndDrop(QWidget* area, QMimeData* data) {
    // Both events carry the same point and all three actions, so acceptance depends only on the
    // list. The data is deleted after the drop, so each call needs a fresh object and the caller
    // must not use it afterwards.
    const QPoint at(20, 10);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
    delete data;
    return {enter.isAccepted(), drop.isAccepted()};
}

// An opaque 32 by 32 image; its size is what the cursor test expects to find on the loaded drag
// cursor.
QImage dragPicture() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(qRgba(200, 0, 0, 255));
    return image;
}
} // namespace

class FileListViewTest : public QObject {
    Q_OBJECT
private slots:
    void deleteKeyAndDoubleClickRemoveTheSelectedItem() {
        Window w;
        w.fill({"/a.tga", "/b.tga", "/c.tga", "/d.tga"});
        w.select(2);
        // Backspace and a letter key must leave all four items; only Delete removes.
        w.pressKey(Qt::Key_Backspace);
        w.pressKey(Qt::Key_A);
        QCOMPARE(w.texts().size(), 4);
        // Delete removes the selected item 2, /b.tga.
        w.pressKey(Qt::Key_Delete);
        QCOMPARE(w.texts(), (QStringList{"/a.tga", "/c.tga", "/d.tga"}));

        // A double-click on an item removes it: its first press selects it.
        w.select(3);
        // Item 3 was selected, but the press on item 1 selects /a.tga first, so /a.tga is the one
        // removed.
        w.doubleClick(w.centreOf(1));
        QCOMPARE(w.texts(), (QStringList{"/c.tga", "/d.tga"}));
        // Pressing below the items selects none of them, so a double-click there
        // removes nothing.
        w.select(2);
        w.doubleClick(QPoint(10, w.area()->height() - 4));
        QCOMPARE(w.texts(), (QStringList{"/c.tga", "/d.tga"}));
        w.select(2);
        // A lone double-click event with no press before it leaves item 2 selected, so /d.tga
        // goes: the double-click removes the selection, not the item under the pointer.
        w.mouse(QEvent::MouseButtonDblClick, QPoint(10, w.area()->height() - 4), Qt::LeftButton,
                Qt::LeftButton);
        QCOMPARE(w.texts(), (QStringList{"/c.tga"}));

        // With nothing selected, Delete removes nothing.
        w.list().clearSelection();
        w.pressKey(Qt::Key_Delete);
        QCOMPARE(w.texts(), (QStringList{"/c.tga"}));
        w.select(1);
        w.pressKey(Qt::Key_Delete);
        // The second Delete and the double-click both act on an empty list, and none of them may
        // raise a message.
        w.pressKey(Qt::Key_Delete);
        w.doubleClick(QPoint(10, 10));
        QVERIFY(w.texts().isEmpty());
        QVERIFY(w.ui.messages.isEmpty());
    }

    void clearListEmptiesTheList() {
        Window w;
        w.fill({"/a.tga", "/a.tga"});
        // The list holds a duplicate, and a second click on an already empty list must not raise a
        // message either.
        QTest::mouseClick(w.form.clearListButton(), Qt::LeftButton);
        QVERIFY(w.texts().isEmpty());
        QTest::mouseClick(w.form.clearListButton(), Qt::LeftButton);
        QVERIFY(w.texts().isEmpty());
        QVERIFY(w.ui.messages.isEmpty());
    }

    void editingIsRefusedWhileBusy() {
        Window w;
        w.fill({"/a.tga", "/b.tga"});
        w.select(1);
        // With the pointer set to busy, Delete, double-click and the clear button all leave the
        // list as it is; once the pointer is back to default, Delete works again.
        w.form.pointer().set(kPointerBusy);
        w.pressKey(Qt::Key_Delete);
        w.doubleClick(w.centreOf(1));
        QTest::mouseClick(w.form.clearListButton(), Qt::LeftButton);
        QCOMPARE(w.texts(), (QStringList{"/a.tga", "/b.tga"}));

        w.form.pointer().set(kPointerDefault);
        w.select(1);
        w.pressKey(Qt::Key_Delete);
        QCOMPARE(w.texts(), (QStringList{"/b.tga"}));
    }

    void draggingSwapsTextsWithTheItemUnderThePointer() {
        Window w;
        w.fill({"/1", "/2", "/3", "/4", "/5", "/6"});
        // Fixes the screen row the drag handler reads. Row 330 lies in the band that
        // scrollingFollowsTheScreenRow shows causes no scrolling, so item centres stay where they
        // were measured.
        w.form.fileListEvents().dragMove().cursorPosition = [] { return QPoint(0, 330); };

        // Moving without a held button changes nothing.
        w.pressItem(2);
        w.release(w.centreOf(2));
        // A move with no button held is not a drag, even right after a press and release.
        w.mouse(QEvent::MouseMove, w.centreOf(5), Qt::NoButton, Qt::NoButton);
        QCOMPARE(w.texts(), (QStringList{"/1", "/2", "/3", "/4", "/5", "/6"}));

        w.pressItem(2);
        QVERIFY(w.form.fileListEvents().dragMove().dragging());
        QCOMPARE(w.form.fileListEvents().dragMove().draggedIndex(), 2);
        // A quick move straight onto item 5: only 2 and 5 change places.
        w.moveHeldTo(w.centreOf(5));
        QCOMPARE(w.texts(), (QStringList{"/1", "/5", "/3", "/4", "/2", "/6"}));
        QCOMPARE(w.selectedIndex(), 5);
        QCOMPARE(w.form.fileListEvents().dragMove().draggedIndex(), 5);
        // Item 5 now holds the dragged /2, so moving onto it again swaps nothing.
        w.moveHeldTo(w.centreOf(5));
        QCOMPARE(w.texts(), (QStringList{"/1", "/5", "/3", "/4", "/2", "/6"}));
        // The dragged index and the selection followed to 5, so this swaps 5 and 6 and carries /2
        // to the end.
        w.moveHeldTo(w.centreOf(6));
        QCOMPARE(w.texts(), (QStringList{"/1", "/5", "/3", "/4", "/6", "/2"}));
        // Below the last item there is nothing to swap with.
        w.moveHeldTo(QPoint(10, w.area()->height() - 2));
        QCOMPARE(w.texts(), (QStringList{"/1", "/5", "/3", "/4", "/6", "/2"}));

        // Release ends the drag and restores the arrow, and a held move without a fresh press then
        // changes nothing.
        w.release(w.centreOf(6));
        QVERIFY(!w.form.fileListEvents().dragMove().dragging());
        QCOMPARE(w.list().cursor().shape(), Qt::ArrowCursor);
        w.moveHeldTo(w.centreOf(1));
        QCOMPARE(w.texts(), (QStringList{"/1", "/5", "/3", "/4", "/6", "/2"}));
        QVERIFY(w.ui.messages.isEmpty());
    }

    // Items keep each path as added but display it with the platform's native separators; on
    // Windows both a drive path and a network path have their slashes turned into backslashes.
    void itemsShowPathsAsThePlatformWritesThem() {
        Window w;
        w.fill({"C:/photos/a.tga", "//server/share/b.tga"});
        w.form.fileListEvents().dragMove().cursorPosition = [] { return QPoint(0, 10); };
#ifdef Q_OS_WIN
        const QStringList shown{"C:\\photos\\a.tga", "\\\\server\\share\\b.tga"};
#else
        const QStringList shown{"C:/photos/a.tga", "//server/share/b.tga"};
#endif
        QCOMPARE(w.shown(), shown);
        QCOMPARE(w.texts(), (QStringList{"C:/photos/a.tga", "//server/share/b.tga"}));

        // A swap moves the shown text and the path together.
        w.pressItem(1);
        // Dragging item 1 onto item 2 swaps the displayed text and the stored path in one step.
        w.moveHeldTo(w.centreOf(2));
        w.release(w.centreOf(2));
        QCOMPARE(w.shown(), (QStringList{shown[1], shown[0]}));
        QCOMPARE(w.texts(), (QStringList{"//server/share/b.tga", "C:/photos/a.tga"}));
    }

    void duplicatesNeverChangePlaces() {
        Window w;
        w.fill({"/same", "/other", "/same"});
        // Moving /same onto the other /same swaps nothing and leaves the dragged index at 1. After
        // the real swap with /other the index is 2, and a move onto the /same at 3 again leaves
        // both the order and the index alone.
        w.pressItem(1);
        w.moveHeldTo(w.centreOf(3));
        QCOMPARE(w.texts(), (QStringList{"/same", "/other", "/same"}));
        QCOMPARE(w.form.fileListEvents().dragMove().draggedIndex(), 1);
        w.moveHeldTo(w.centreOf(2));
        QCOMPARE(w.texts(), (QStringList{"/other", "/same", "/same"}));
        w.moveHeldTo(w.centreOf(3));
        QCOMPARE(w.texts(), (QStringList{"/other", "/same", "/same"}));
        QCOMPARE(w.form.fileListEvents().dragMove().draggedIndex(), 2);
        w.release(w.centreOf(3));
    }

    void aRemovedDraggedItemIsForgotten() {
        Window w;
        w.fill({"/1", "/2", "/3"});
        // Press and release select item 3, so Delete removes it and the handler's dragged index
        // drops to 0.
        w.pressItem(3);
        w.release(w.centreOf(3));
        w.pressKey(Qt::Key_Delete);
        QCOMPARE(w.form.fileListEvents().dragMove().draggedIndex(), 0);
        // A held button over an item with no dragged item swaps nothing.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 200), QPointF(5, 200),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        // A right press at y 200, below the two remaining items, followed by a left-held move onto
        // item 1, exercises a held button while no item is being dragged.
        QCoreApplication::sendEvent(w.area(), &press);
        w.moveHeldTo(w.centreOf(1));
        QCOMPARE(w.texts(), (QStringList{"/1", "/2"}));
    }

    void theListShowsTheDragPictureWhileAnItemIsDragged() {
        Window w;
        w.fill({"/1", "/2"});
        w.pressItem(1);
        // With no drag.ico in the program folder, a pressed item shows the closed hand, and
        // release goes back to the arrow.
        QCOMPARE(w.list().cursor().shape(), Qt::ClosedHandCursor);
        w.release(w.centreOf(1));
        QCOMPARE(w.list().cursor().shape(), Qt::ArrowCursor);

        // The picture is read at every item press.
        WriteCursorFile(w.programFolder.filePath("drag.ico"), dragPicture(), 3, 4);
        w.pressItem(2);
        QCOMPARE(w.list().cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(w.list().cursor().pixmap().size(), QSize(32, 32));
        QVERIFY(!w.list().dragEnabled());
        w.release(w.centreOf(2));
        QCOMPARE(w.list().cursor().shape(), Qt::ArrowCursor);
    }

    // The screen row alone chooses the direction: rows up to 304 scroll up, rows 305 through 364
    // do not scroll, and rows from 365 scroll down. There are rows on each side of both limits.
    void scrollingFollowsTheScreenRow_data() {
        QTest::addColumn<int>("screenRow");
        QTest::addColumn<int>("pressed");      // offset from the first visible item
        QTest::addColumn<int>("movedOnto");    // the same
        QTest::addColumn<int>("scrollChange"); // -1 up, 0 none, 1 down
        QTest::newRow("row 300, item above hidden") << 300 << 1 << 0 << -1;
        QTest::newRow("row 304 still scrolls up") << 304 << 1 << 0 << -1;
        QTest::newRow("row 305 does not") << 305 << 1 << 0 << 0;
        QTest::newRow("row 364 does not") << 364 << 1 << 0 << 0;
        QTest::newRow("row 365, item below hidden") << 365 << -1 << 0 << 1;
        QTest::newRow("row 400, item below hidden") << 400 << -1 << 0 << 1;
    }

    void scrollingFollowsTheScreenRow() {
        QFETCH(int, screenRow);
        QFETCH(int, pressed);
        QFETCH(int, movedOnto);
        QFETCH(int, scrollChange);
        Window w;
        QStringList texts;
        for (int i = 1; i <= 60; ++i)
            texts.append(QString("/%1").arg(i));
        w.fill(texts);
        w.form.fileListEvents().dragMove().cursorPosition = [=] { return QPoint(0, screenRow); };

        // Scroll to the middle; the edge item is the first (or last) fully shown.
        w.list().scrollToItem(w.list().topLevelItem(29), QAbstractItemView::PositionAtTop);
        // These are the 1-based numbers of the items at the top and bottom of the viewport after
        // item 30 was scrolled to the top.
        const int firstShown = w.list().indexOfTopLevelItem(w.list().itemAt(2, 2)) + 1;
        const int lastShown =
            w.list().indexOfTopLevelItem(w.list().itemAt(2, w.area()->height() - 2)) + 1;
        // For a downward case the edge is one above the bottom item, which may be cut off. For
        // rows 365 and 400 the press is on lastShown - 2 and the move onto lastShown - 1;
        // otherwise the press is on firstShown + 1 and the move onto firstShown.
        const int edge = scrollChange >= 0 && pressed < 0 ? lastShown - 1 : firstShown;
        const int before = w.list().verticalScrollBar()->value();

        w.pressItem(edge + pressed);
        w.moveHeldTo(w.centreOf(edge + movedOnto));
        QCOMPARE(w.selectedIndex(), edge + movedOnto);
        const int after = w.list().verticalScrollBar()->value();
        // Reduces the scroll bar change to -1, 0 or 1, while the selection check above shows the
        // move reached the intended item whichever way the list scrolled.
        QCOMPARE(after < before ? -1 : after > before ? 1 : 0, scrollChange);
        w.release(w.centreOf(edge));
    }

    void noScrollingPastTheEnds() {
        Window w;
        w.fill({"/1", "/2", "/3"});
        // row is captured by reference, so changing it below changes what the drag handler reads
        // on the next move.
        int row = 300;
        w.form.fileListEvents().dragMove().cursorPosition = [&] { return QPoint(0, row); };
        w.pressItem(2);
        w.moveHeldTo(w.centreOf(1)); // row 300 over the first item
        // The swap of /2 with /1 happens, but although row 300 asks to scroll up, the list is
        // already at its top.
        QCOMPARE(w.texts(), (QStringList{"/2", "/1", "/3"}));
        row = 400;
        w.moveHeldTo(w.centreOf(3)); // row 400 over the last item
        // The dragged /2, now at 1, swaps with item 3, giving /3, /1, /2. Row 400 asks to scroll
        // down, but three items fit, so the scroll bar stays at 0.
        QCOMPARE(w.texts(), (QStringList{"/3", "/1", "/2"}));
        QCOMPARE(w.list().verticalScrollBar()->value(), 0);
        w.release(w.centreOf(3));
    }

    void droppedFilesAndFoldersAreAddedInOrder() {
        Window w;
        TreeFixture tree;
        // The tree mixes a non-tga file, a name starting with ~, a name starting with a dot and a
        // nested folder, to show which of them a folder drop keeps.
        tree.files({"notes.txt", "one/a.tga", "one/readme.txt", "one/~lock.tga", "one/.hidden.tga",
                    "one/sub/b.TGA", "two/c.tga"});

        // A file of any kind as it is, a folder as every file of its tree.
        QCOMPARE(dragAndDrop(w.area(), fileDrop({tree.path("notes.txt")})),
                 std::make_pair(true, true));
        QCOMPARE(w.texts(), tree.paths({"notes.txt"}));
        w.form.fileList().clear();

        // The expected list leaves out ~lock.tga and .hidden.tga but keeps readme.txt, and it
        // lists the folder's own files before those of its subfolder.
        dragAndDrop(w.area(), fileDrop({tree.path("one")}));
        QCOMPARE(w.texts(), tree.paths({"one/a.tga", "one/readme.txt", "one/sub/b.TGA"}));
        w.form.fileList().clear();

        // Drop order holds across folders and files, and gone.tga, which does not exist, is still
        // added as given.
        dragAndDrop(w.area(), fileDrop({tree.path("two"), tree.path("notes.txt"), tree.path("one"),
                                        tree.path("gone.tga")}));
        QCOMPARE(w.texts(), tree.paths({"two/c.tga", "notes.txt", "one/a.tga", "one/readme.txt",
                                        "one/sub/b.TGA", "gone.tga"}));
        w.form.fileList().clear();

        // The same folder dropped twice is listed twice; a folder's URL may end in "/".
        dragAndDrop(w.area(), fileDrop({tree.path("two")}));
        auto* slashed = new QMimeData;
        slashed->setUrls({QUrl::fromLocalFile(tree.path("two") + "/")});
        dragAndDrop(w.area(), slashed);
        QCOMPARE(w.texts(), tree.paths({"two/c.tga", "two/c.tga"}));
        QVERIFY(w.ui.messages.isEmpty());
    }

    void dropsWithoutLocalFilesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("web link") << "web";
        QTest::newRow("nothing") << "empty";
    }

    // Plain text that looks like a path, a web URL and empty data must each be refused at both
    // drag enter and drop.
    void dropsWithoutLocalFilesAreRefused() {
        QFETCH(QString, kind);
        Window w;
        auto* data = new QMimeData;
        if (kind == "text")
            data->setText("/tmp/looks/like/a/path.tga");
        else if (kind == "web")
            data->setUrls({QUrl("https://example.org/a.tga")});
        QCOMPARE(dragAndDrop(w.area(), data), std::make_pair(false, false));
        QVERIFY(w.texts().isEmpty());
    }

    void aDropShowsNoBusyPointer() {
        Window w;
        TreeFixture tree;
        for (int i = 0; i < 4; ++i)
            tree.file(QString("f%1/x.tga").arg(i));
        // A zero-interval timer fires only while events are processed, so a non-empty seen shows
        // the drop handler pumped events; each entry is the pointer value at that moment.
        QList<int> seen;
        QTimer watcher;
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, [&] { seen.append(w.form.pointer().value()); });
        watcher.start();
        dragAndDrop(w.area(), fileDrop({tree.root()}));
        watcher.stop();
        QVERIFY(!seen.isEmpty());
        QVERIFY(!seen.contains(kPointerBusy));
        QCOMPARE(w.texts().size(), 4);
    }

    void theFolderScanIsBusyAndRefusesEditsMeanwhile() {
        Window w;
        TreeFixture tree;
        for (int i = 0; i < 4; ++i)
            tree.file(QString("f%1/x.tga").arg(i));
        w.fill({"/listed/before.tga"});
        w.select(1);
        // The first answer goes to the extension prompt, and the second to the folder browser
        // opened by the add-folder button.
        w.ui.inputAnswers = {"tga"};
        w.ui.browseAnswers = {tree.root()};

        // While the walk pumps events the user tries to clear, delete and hover.
        QList<int> seen;
        QTimer meddler;
        meddler.setInterval(0);
        // Each tick tries to select, delete, clear and hover over the list and the start button;
        // the checks below show every attempt was refused and the pointer was busy at every tick.
        connect(&meddler, &QTimer::timeout, [&] {
            w.select(1);
            w.pressKey(Qt::Key_Delete);
            QTest::mouseClick(w.form.clearListButton(), Qt::LeftButton);
            QTest::mouseMove(w.area(), QPoint(5, 5));
            QTest::mouseMove(w.form.startButton());
            seen.append(w.form.pointer().value());
        });
        meddler.start();
        QTest::mouseClick(w.form.addFolderButton(), Qt::LeftButton);
        meddler.stop();

        QVERIFY(!seen.isEmpty());
        QVERIFY(std::all_of(seen.begin(), seen.end(), [](int v) { return v == kPointerBusy; }));
        // After the scan the pointer is back to default, and the folder's files follow the item
        // listed before it.
        QCOMPARE(w.form.pointer().value(), int(kPointerDefault));
        QCOMPARE(w.texts(), QStringList{"/listed/before.tga"} +
                                tree.paths({"f0/x.tga", "f1/x.tga", "f2/x.tga", "f3/x.tga"}));
        QCOMPARE(w.ui.browses.size(), 1);
        QCOMPARE(w.ui.browses[0].owner, &w.form);
        QVERIFY(w.ui.messages.isEmpty());
    }

    void addTgaFilesButtonAddsThePickedFiles() {
        Window w;
        w.context.appTitle = "Title";
        // Full paths as a dialog gives them: on Windows a rootless one would be a network path.
        const QString pics = QDir::rootPath() + "pics/";
        // The picked files are added in the order the dialog returns them, not sorted, and only
        // one dialog opens.
        w.ui.openFilesAnswers = {{pics + "b.tga", pics + "a.tga"}};
        QTest::mouseClick(w.form.addFilesButton(), Qt::LeftButton);
        QCOMPARE(w.texts(), (QStringList{pics + "b.tga", pics + "a.tga"}));
        QCOMPARE(w.ui.openFileDialogs.size(), 1);
    }
};

QTEST_MAIN(FileListViewTest)
#include "tst_filelistview.moc"
