#pragma once

#include "filelist/ListEditing.h"

class QTreeWidget;

namespace tarnwick::filelist {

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
