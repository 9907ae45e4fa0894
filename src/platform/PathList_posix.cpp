/*
 * Reads paths one at a time, split at a chosen separator byte, from a file or from standard input
 * for "-". Each call to next reuses the buffer that getdelim grows.
 */
#include "batch/FolderListing.h"
#include "batch/PathList.h"

#include <cerrno>
#include <cstdlib>
#include <stdio.h>

namespace tarnwick::batch {

PathList::~PathList() {
    std::free(line_);
    if (ownsFile_ && file_ != nullptr)
        std::fclose(file_);
}

bool PathList::open(const QByteArray& file, char separator) {
    separator_ = separator;
    // Standard input is not owned, so the destructor leaves it open.
    if (file == "-") {
        file_ = stdin;
        return true;
    }
    file_ = std::fopen(file.constData(), "re");
    if (file_ == nullptr) {
        error_ = ErrorText(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

bool PathList::next(QByteArray& path) {
    for (;;) {
        errno = 0;
        ssize_t size = ::getdelim(&line_, &capacity_, separator_, file_);
        if (size < 0) {
            // At the end of input false is returned with error_ untouched; only a read error sets
            // it.
            if (std::ferror(file_) != 0)
                error_ = ErrorText(errno != 0 ? errno : EIO);
            return false;
        }
        if (size > 0 && line_[size - 1] == separator_)
            --size;
        // Empty entries are skipped: "a\n\nb" gives "a", then "b".
        if (size == 0)
            continue;
        path = QByteArray(line_, size);
        return true;
    }
}

} // namespace tarnwick::batch
