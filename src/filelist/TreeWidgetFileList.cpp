#include "filelist/TreeWidgetFileList.h"

#include <QTreeWidget>

int TreeWidgetFileList::count() const {
    return widget_.topLevelItemCount();
}

QString TreeWidgetFileList::itemText(int index) const {
    const QTreeWidgetItem* item = widget_.topLevelItem(index - 1);
    return item ? item->text(0) : QString();
}

void TreeWidgetFileList::add(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    widget_.addTopLevelItem(item);
}
