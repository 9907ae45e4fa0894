#pragma once

#include "filelist/ListDragMove.h"

#include <QObject>

class QTreeWidget;
namespace tarnwick::common {
class WindowPointer;
struct AppContext;
} // namespace tarnwick::common

namespace tarnwick::filelist {

class EditableFileList;

// Wires the main window's list to its editing and filling: Delete key and double-click
// remove the selected item, a held button drags items into another order, and local
// files and folders dropped on it are added. None of it runs under an error trap.
class FileListEvents : public QObject {
    Q_OBJECT
public:
    FileListEvents(QTreeWidget& widget, EditableFileList& list,
                   common::WindowPointer& windowPointer, common::AppContext& context);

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
    common::WindowPointer& windowPointer_;
    common::AppContext& context_;
    ListDragMove dragMove_;
};

} // namespace tarnwick::filelist
