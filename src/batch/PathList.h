#pragma once

#include <QByteArray>
#include <cstdio>
#include <string>

namespace tarnwick::batch {

// The paths of a list file, one at a time, as the bytes they are: separated by newlines,
// or by NUL bytes (as `find -print0` writes them, so any name can be listed). Only the
// path being read is held, whatever the length of the list.
class PathList {
public:
    PathList() = default;
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;
    ~PathList();

    // "-" is standard input. False with error() set when the file cannot be read.
    bool open(const QByteArray& file, char separator);
    // The next path (empty entries are passed over); false at the end of the list or when
    // reading fails, which error() then says.
    bool next(QByteArray& path);
    const std::string& error() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    char separator_ = '\n';
    char* line_ = nullptr;
    std::size_t capacity_ = 0;
    std::string error_;
};

} // namespace tarnwick::batch
