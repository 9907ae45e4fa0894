#pragma once

#include "filelist/ListEditing.h"

#include <QStringList>

// A list without a window, for the functions that only append to and read the list.
class MemoryFileList final : public tarnwick::filelist::EditableFileList {
public:
    int count() const override { return int(items.size()); }
    QString itemText(int index) const override { return items.value(index - 1); }
    void add(const QString& text) override { items.append(text); }
    void remove(int index) override { items.removeAt(index - 1); }
    void clear() override { items.clear(); }
    int selectedIndex() const override { return selected; }

    QStringList items;
    int selected = 0;
};
