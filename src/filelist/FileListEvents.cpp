/*
 * Filters the input list's key, mouse and drop events. Delete and double-click remove the selected
 * item, and presses, moves and releases drive the drag-move helper that reorders items. Drops of
 * local paths are added in order. The list's own drag is off, so only the helper moves items.
 */
#include "filelist/FileListEvents.h"

#include "common/AppContext.h"
#include "common/WindowPointer.h"
#include "filelist/DropFiles.h"
#include "filelist/ListEditing.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

using namespace tarnwick::common;

namespace tarnwick::filelist {

FileListEvents::FileListEvents(QTreeWidget& widget, EditableFileList& list,
                               WindowPointer& windowPointer, AppContext& context)
    : QObject(&widget), widget_(widget), viewport_(widget.viewport()), list_(list),
      windowPointer_(windowPointer), context_(context),
      dragMove_(widget, windowPointer, context.programFolder) {
    widget_.setSelectionMode(QAbstractItemView::SingleSelection);
    widget_.setDragEnabled(false);
    widget_.setAcceptDrops(true);
    widget_.viewport()->setAcceptDrops(true);
    // Key presses reach the widget, but mouse and drag events reach its viewport, so both are
    // filtered.
    widget_.installEventFilter(this);
    widget_.viewport()->installEventFilter(this);
    connect(&widget_, &QTreeWidget::itemPressed, this, [this] { dragMove_.itemClicked(); });
}

bool FileListEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_)
        return viewportEvent(event);
    if (watched == &widget_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveSelectedItem(list_, windowPointer_.value());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool FileListEvents::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Press and release are passed on, so the list still selects the item under the mouse.
        dragMove_.buttonPressed();
        return false;
    case QEvent::MouseMove: {
        dragMove_.pointerMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
        // While an item is dragged the list's own drag selection and auto-scrolling stay
        // out of the way: only the swap moves the selection.
        return dragMove_.dragging() && static_cast<QMouseEvent*>(event)->buttons();
    }
    case QEvent::MouseButtonRelease:
        dragMove_.buttonReleased();
        return false;
    // The double-click is consumed so it does nothing else in the list; the removal is refused
    // while busy.
    case QEvent::MouseButtonDblClick:
        RemoveSelectedItem(list_, windowPointer_.value());
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Drags carrying no local path, such as text or web links, are refused.
        if (drag->mimeData() && !DroppedPaths(*drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths =
            drop->mimeData() ? DroppedPaths(*drop->mimeData()) : QStringList();
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        // The drop is accepted first; each path then goes in, in the order the drag source gave
        // them.
        drop->acceptProposedAction();
        AddDroppedPaths(context_.ui, paths, list_);
        return true;
    }
    default:
        return false;
    }
}

} // namespace tarnwick::filelist
