#pragma once

#include <QString>

namespace tarnwick::common {

// The main window's list of input files as the rest of the program sees it: items are
// addressed by 1-based position, and position is identity (item k, result row k and
// working file k describe the same input). It lives at the ground floor because both the
// list's editors and the batch run, which reads it live while it runs, work on it.
class FileList {
public:
    virtual ~FileList() = default;
    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0; // 1 <= index <= count()
    virtual void add(const QString& text) = 0;     // appends at the end
};

} // namespace tarnwick::common
