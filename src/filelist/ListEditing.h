#pragma once

#include "common/FileList.h"

#include <QString>

namespace tarnwick::common {
class Ui;
}

namespace tarnwick::filelist {

// True when some item's text equals `text` exactly (case-sensitive, whole text).
bool ListContains(const common::FileList& list, const QString& text);

// The list as the main window edits it.
class EditableFileList : public common::FileList {
public:
    virtual void remove(int index) = 0; // 1 <= index <= count()
    virtual void clear() = 0;
    virtual int selectedIndex() const = 0; // 0 when no item is selected
};

// Delete key or double-click: removes the selected item, one per event, unless the
// window shows the busy pointer (a scan or a run addresses the items by position).
void RemoveSelectedItem(EditableFileList& list, int windowPointer);

// "Clear List": empties the list unless the window shows the busy pointer. Runs under
// the handler's error trap.
void ClearList(common::Ui& ui, EditableFileList& list, int windowPointer);

// After an exchange during the drag move, the item to bring into view, from the mouse
// cursor's absolute row on the screen and the 1-based index of the item now under the
// pointer in a list of `count` items: above row 305 the item before it, below row 364
// the item after it, where there is one. 0 when nothing is to scroll.
int DragScrollTarget(int screenRow, int index, int count);

} // namespace tarnwick::filelist
