#pragma once

#include "filelist/ListEditing.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tarnwick::filelist {

// An item keeps its path as the program does ("/" between names) and shows it as the
// platform's users write it ("\" on Windows); a swap of two items moves both.
QString ItemPath(const QTreeWidgetItem& item);
void SetItemPath(QTreeWidgetItem& item, const QString& path);

// The file list held by a one-column tree widget in report view.
class TreeWidgetFileList final : public EditableFileList {
public:
    explicit TreeWidgetFileList(QTreeWidget& widget) : widget_(widget) {}

    int count() const override;
    QString itemText(int index) const override;
    void add(const QString& text) override;
    void remove(int index) override;
    void clear() override;
    int selectedIndex() const override;

private:
    QTreeWidget& widget_;
};

} // namespace tarnwick::filelist
