#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
namespace tarnwick::common {
class WindowPointer;
} // namespace tarnwick::common

namespace tarnwick::filelist {

// Reordering the list by dragging an item: while the button is held, the dragged item's
// text and the text of the item under the pointer change places (a swap, not a shift),
// and the item under the pointer becomes the dragged one. Equal texts are never swapped,
// so an item never passes a duplicate of itself.
class ListDragMove {
public:
    ListDragMove(QTreeWidget& list, common::WindowPointer& windowPointer, QString programFolder);

    void buttonPressed();
    // An item was pressed: the list shows the drag picture and the selected item is the
    // one being dragged.
    void itemClicked();
    // The pointer moved to `position` (in the list's item area coordinates).
    void pointerMoved(const QPoint& position);
    void buttonReleased();

    bool dragging() const { return dragging_; }
    // 1-based index of the dragged item, 0 when there is none.
    int draggedIndex() const;

    // Where the mouse cursor is on the screen; replaceable so that the scrolling rule,
    // which reads absolute screen rows, can be exercised anywhere.
    std::function<QPoint()> cursorPosition;

private:
    QTreeWidget& list_;
    common::WindowPointer& windowPointer_;
    QString dragPicture_;
    bool dragging_ = false;
    // A persistent index forgets an item that is removed meanwhile.
    QPersistentModelIndex dragged_;
};

} // namespace tarnwick::filelist
