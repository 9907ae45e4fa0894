#pragma once

#include <QString>

// The main window's list of input files as the other subsystems see it: items are
// addressed by 1-based position, and position is identity (item k, result row k and
// working file k describe the same input).
class FileList {
public:
    virtual ~FileList() = default;
    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0; // 1 <= index <= count()
    virtual void add(const QString& text) = 0;     // appends at the end
};

// True when some item's text equals `text` exactly (case-sensitive, whole text).
bool ListContains(const FileList& list, const QString& text);
