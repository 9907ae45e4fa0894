/*
 * Carries out drag reordering of the tree widget. buttonPressed starts the drag, and itemClicked
 * shows the drag picture and remembers the selected row. Each pointerMoved swaps the paths of the
 * remembered item and the item under the pointer, then follows the moved path. buttonReleased ends
 * the drag.
 */
#include "filelist/ListDragMove.h"

#include "common/ApplicationError.h"
#include "common/Paths.h"
#include "common/WindowPointer.h"
#include "filelist/ListEditing.h"
#include "filelist/TreeWidgetFileList.h"

#include <QCursor>
#include <QTreeWidget>

using namespace tarnwick::common;

namespace tarnwick::filelist {

ListDragMove::ListDragMove(QTreeWidget& list, WindowPointer& windowPointer, QString programFolder)
    : cursorPosition([] { return QCursor::pos(); }), list_(list), windowPointer_(windowPointer),
      dragPicture_(JoinPath(programFolder, QStringLiteral("drag.ico"))) {}

void ListDragMove::buttonPressed() {
    dragging_ = true;
}

void ListDragMove::itemClicked() {
    // Read anew on every click, so a picture put beside the program shows at once.
    try {
        // If loading throws ApplicationError, the closed-hand cursor is shown instead.
        list_.setCursor(LoadCursorFile(dragPicture_));
    } catch (const ApplicationError&) {
        list_.setCursor(Qt::ClosedHandCursor);
    }
    // Qt's built-in item dragging is turned off; moving is done here by swapping paths.
    list_.setDragEnabled(false);
    const QList<QTreeWidgetItem*> selected = list_.selectedItems();
    dragged_ = selected.isEmpty() ? QPersistentModelIndex()
                                  : QPersistentModelIndex(list_.model()->index(
                                        list_.indexOfTopLevelItem(selected.first()), 0));
}

int ListDragMove::draggedIndex() const {
    // Model row 2 reports 3; an item removed meanwhile makes the index invalid and gives 0.
    return dragged_.isValid() ? dragged_.row() + 1 : 0;
}

void ListDragMove::pointerMoved(const QPoint& position) {
    windowPointer_.hover(kPointerDefault);
    if (!dragging_)
        return;
    QTreeWidgetItem* under = list_.itemAt(position);
    if (!under || !dragged_.isValid())
        return;
    QTreeWidgetItem* draggedItem = list_.topLevelItem(dragged_.row());
    if (!draggedItem || ItemPath(*under) == ItemPath(*draggedItem))
        return;

    const QString kept = ItemPath(*draggedItem);
    SetItemPath(*draggedItem, ItemPath(*under));
    SetItemPath(*under, kept);

    const int underRow = list_.indexOfTopLevelItem(under);
    list_.setCurrentItem(under);
    // The dragged path now sits in the row under the pointer, so that row becomes the dragged one:
    // after dragging row 2 onto row 4, the next move starts from row 4.
    dragged_ = QPersistentModelIndex(list_.model()->index(underRow, 0));
    // DragScrollTarget takes and returns 1-based indexes, hence underRow + 1 and target - 1; it
    // reads the screen row, not `position`.
    const int target =
        DragScrollTarget(cursorPosition().y(), underRow + 1, list_.topLevelItemCount());
    if (target > 0)
        list_.scrollToItem(list_.topLevelItem(target - 1));
}

void ListDragMove::buttonReleased() {
    dragging_ = false;
    list_.setCursor(Qt::ArrowCursor);
}

} // namespace tarnwick::filelist
