/*
 * Plain edits of the main window's list: lookup, removal of the selected item, clearing, and the
 * scroll rule the drag move uses. Items are numbered from 1.
 */
#include "filelist/ListEditing.h"

#include "common/ErrorTrap.h"
#include "common/LocationTexts.h"
#include "common/Pointer.h"
#include "common/StepNumbers.h"

using namespace tarnwick::common;

namespace tarnwick::filelist {

bool ListContains(const FileList& list, const QString& text) {
    for (int i = 1; i <= list.count(); ++i) {
        if (list.itemText(i) == text)
            return true;
    }
    return false;
}

void RemoveSelectedItem(EditableFileList& list, int windowPointer) {
    if (windowPointer == kPointerBusy || list.count() == 0)
        return;
    if (const int selected = list.selectedIndex(); selected >= 1)
        list.remove(selected);
}

void ClearList(Ui& ui, EditableFileList& list, int windowPointer) {
    ErrorTrap trap(ui, location::kClearList);
    trap.step(step::clearList::clear, [&] {
        if (windowPointer != kPointerBusy)
            list.clear();
    });
}

int DragScrollTarget(int screenRow, int index, int count) {
    constexpr int kScrollUpBelowRow = 305;
    constexpr int kScrollDownAboveRow = 364;
    // E.g. a cursor at screen row 300 over item 5 gives 4; over item 1 it gives 0, as nothing
    // comes before.
    if (screenRow < kScrollUpBelowRow)
        return index >= 2 ? index - 1 : 0;
    // E.g. row 400 over item 3 of 10 gives 4; over item 10 of 10 it gives 0.
    if (screenRow > kScrollDownAboveRow)
        return index < count ? index + 1 : 0;
    return 0;
}

} // namespace tarnwick::filelist
