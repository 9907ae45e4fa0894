#pragma once

#include "filelist/FileList.h"

class QTreeWidget;

// The file list held by a one-column tree widget in report view.
class TreeWidgetFileList final : public FileList {
public:
    explicit TreeWidgetFileList(QTreeWidget& widget) : widget_(widget) {}

    int count() const override;
    QString itemText(int index) const override;
    void add(const QString& text) override;

private:
    QTreeWidget& widget_;
};
