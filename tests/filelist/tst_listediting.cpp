/*
 * Tests the list-editing helpers: removing the selected item, clearing a list unless the pointer
 * value blocks it, reporting a clear that throws, and choosing which item to scroll to while
 * dragging. MemoryFileList stands in for the list control, holding the items and a 1-based
 * selected index that the helpers act on. ScriptedUi records any message box a helper shows.
 */
#include "MemoryFileList.h"
#include "ScriptedUi.h"
#include "common/ApplicationError.h"
#include "common/Pointer.h"

#include <QTest>

using namespace tarnwick::common;
using namespace tarnwick::filelist;

namespace {
// A list whose emptying fails, as a broken list control would.
class FailingList final : public EditableFileList {
public:
    int count() const override { return 1; }
    QString itemText(int) const override { return QStringLiteral("/a.tga"); }
    void add(const QString&) override {}
    void remove(int) override {}
    // Only clear does anything: it throws, so ClearList's error reporting can be checked.
    void clear() override { throw ApplicationError(QStringLiteral("List is locked")); }
    int selectedIndex() const override { return 1; }
};
} // namespace

class ListEditingTest : public QObject {
    Q_OBJECT
private slots:
    void removeSelected_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("pointer");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc{"/a", "/b", "/c"};
        // selected is 1-based, so 2 removes "/b" and 0 means nothing is selected. A pointer of 11
        // leaves the list untouched, while 0 and 99 do not stop the removal.
        QTest::newRow("selected middle") << abc << 2 << 0 << QStringList{"/a", "/c"};
        QTest::newRow("selected last, hand pointer") << abc << 3 << 99 << QStringList{"/a", "/b"};
        QTest::newRow("nothing selected") << abc << 0 << 0 << abc;
        QTest::newRow("busy") << abc << 2 << 11 << abc;
        QTest::newRow("empty list") << QStringList{} << 0 << 0 << QStringList{};
        // Only the one selected entry goes, even when another entry has the same text.
        QTest::newRow("duplicates, one goes")
            << QStringList{"/a", "/a"} << 1 << 1 << QStringList{"/a"};
    }

    void removeSelected() {
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        QFETCH(int, pointer);
        QFETCH(QStringList, expected);
        MemoryFileList list;
        list.items = items;
        list.selected = selected;
        RemoveSelectedItem(list, pointer);
        QCOMPARE(list.items, expected);
    }

    void clearUnlessBusy() {
        ScriptedUi ui;
        MemoryFileList list;
        list.items = {"/a", "/b"};
        // ClearList does nothing while the pointer is kPointerBusy, and then empties the list
        // under kPointerCustom.
        ClearList(ui, list, kPointerBusy);
        QCOMPARE(list.count(), 2);
        ClearList(ui, list, kPointerCustom);
        QCOMPARE(list.count(), 0);
        QVERIFY(ui.messages.isEmpty());
    }

    void aFailingClearIsReported() {
        ScriptedUi ui;
        FailingList list;
        // The exception from clear does not escape; it becomes one Application Error box.
        ClearList(ui, list, kPointerDefault);
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].title, QStringLiteral("Application Error"));
        QVERIFY(ui.messages[0].text.startsWith(
            "List is locked\r\nin Pellmoor2021/08/31.Form1.PushButton7_Click at line 100\r\r"));
    }

    void dragScrollTarget_data() {
        QTest::addColumn<int>("screenRow");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // Under the pointer: the first, a middle and the last of 60 items, and what each
        // row of the screen brings into view.
        const struct {
            int screenRow;
            int first;
            int middle;
            int last;
        } rows[] = {
            {300, 0, 29, 59}, {304, 0, 29, 59}, {305, 0, 0, 0},
            {364, 0, 0, 0},   {365, 2, 31, 0},  {400, 2, 31, 0},
        };
        for (const auto& row : rows) {
            QTest::addRow("row %d, first item", row.screenRow)
                << row.screenRow << 1 << 60 << row.first;
            QTest::addRow("row %d, middle item", row.screenRow)
                << row.screenRow << 30 << 60 << row.middle;
            QTest::addRow("row %d, last item", row.screenRow)
                << row.screenRow << 60 << 60 << row.last;
        }
        QTest::newRow("row 300, second item") << 300 << 2 << 60 << 1;
        QTest::newRow("row 400, last but one") << 400 << 59 << 60 << 60;
        QTest::newRow("row 300, only item") << 300 << 1 << 1 << 0;
        QTest::newRow("row 400, only item") << 400 << 1 << 1 << 0;
    }

    void dragScrollTarget() {
        QFETCH(int, screenRow);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(DragScrollTarget(screenRow, index, count), expected);
    }
};

QTEST_GUILESS_MAIN(ListEditingTest)
#include "tst_listediting.moc"
