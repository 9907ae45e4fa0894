#pragma once

#include "filelist/ListDragMove.h"

#include <QObject>

namespace tarnwick::common {
struct AppContext;
}
class EditableFileList;
class QTreeWidget;
namespace tarnwick::common {
class WindowPointer;
}

// Wires the main window's list to its editing and filling: Delete key and double-click
// remove the selected item, a held button drags items into another order, and local
// files and folders dropped on it are added. None of it runs under an error trap.
class FileListEvents : public QObject {
    Q_OBJECT
public:
    FileListEvents(QTreeWidget& widget, EditableFileList& list,
                   tarnwick::common::WindowPointer& windowPointer,
                   tarnwick::common::AppContext& context);

    ListDragMove& dragMove() { return dragMove_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool viewportEvent(QEvent* event);

    QTreeWidget& widget_;
    // Kept apart so that events the item area sends while the list is being destroyed
    // are told apart without calling into the list.
    QObject* viewport_;
    EditableFileList& list_;
    tarnwick::common::WindowPointer& windowPointer_;
    tarnwick::common::AppContext& context_;
    ListDragMove dragMove_;
};
