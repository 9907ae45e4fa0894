/*
 * Searches and edits the input list, refusing edits while the window shows the busy pointer.
 */
#include "filelist/FileList.h"

#include "common/ErrorTrap.h"
#include "common/Pointer.h"

bool ListContains(const FileList& list, const QString& text) {
    // Positions are 1-based, so the scan runs from 1 through count().
    for (int i = 1; i <= list.count(); ++i) {
        if (list.itemText(i) == text)
            return true;
    }
    return false;
}

void RemoveSelectedItem(EditableFileList& list, int windowPointer) {
    if (windowPointer == kPointerBusy || list.count() == 0)
        return;
    // A selected index below 1 means nothing is selected, so nothing is removed.
    if (const int selected = list.selectedIndex(); selected >= 1)
        list.remove(selected);
}

void ClearList(Ui& ui, EditableFileList& list, int windowPointer) {
    ErrorTrap trap(ui, QStringLiteral("in Pellmoor2021/08/31.Form1.PushButton7_Click "));
    trap.step(100, [&] {
        if (windowPointer != kPointerBusy)
            list.clear();
    });
}
