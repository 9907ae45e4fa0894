/*
 * Keeps the file list in a QTreeWidget's top-level items, turning the list's 1-based positions
 * into the widget's 0-based rows. Each item's path is stored in its user-role data.
 */
#include "filelist/TreeWidgetFileList.h"

#include <QDir>
#include <QTreeWidget>

namespace tarnwick::filelist {

QString ItemPath(const QTreeWidgetItem& item) {
    return item.data(0, Qt::UserRole).toString();
}

void SetItemPath(QTreeWidgetItem& item, const QString& path) {
    item.setData(0, Qt::UserRole, path);
    item.setText(0, QDir::toNativeSeparators(path));
}

int TreeWidgetFileList::count() const {
    return widget_.topLevelItemCount();
}

QString TreeWidgetFileList::itemText(int index) const {
    // Index 0, or any index past the end, finds no item and gives the empty text.
    const QTreeWidgetItem* item = widget_.topLevelItem(index - 1);
    return item ? ItemPath(*item) : QString();
}

void TreeWidgetFileList::add(const QString& text) {
    auto* item = new QTreeWidgetItem;
    SetItemPath(*item, text);
    // Only selectable and enabled, so the text cannot be edited in place.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    widget_.addTopLevelItem(item);
}

void TreeWidgetFileList::remove(int index) {
    // takeTopLevelItem detaches the item without deleting it, so the delete here frees it.
    delete widget_.takeTopLevelItem(index - 1);
}

void TreeWidgetFileList::clear() {
    widget_.clear();
}

int TreeWidgetFileList::selectedIndex() const {
    const QList<QTreeWidgetItem*> selected = widget_.selectedItems();
    return selected.isEmpty() ? 0 : widget_.indexOfTopLevelItem(selected.first()) + 1;
}

} // namespace tarnwick::filelist
