#include "batch/FolderListing.h"
#include "batch/PathList.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tarnwick::batch {

PathList::~PathList() {
    std::free(line_);
    if (ownsFile_ && file_ != nullptr)
        std::fclose(file_);
}

bool PathList::open(const QByteArray& file, char separator) {
    separator_ = separator;
    if (file == "-") {
        // Bytes as they come: text mode would take a NUL-separated list's CR bytes away.
        _setmode(_fileno(stdin), _O_BINARY);
        file_ = stdin;
        return true;
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, file.constData(), -1, nullptr, 0);
    std::wstring name(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, file.constData(), -1, name.data(), n);
    file_ = _wfopen(name.c_str(), L"rbN");
    if (file_ == nullptr) {
        error_ = ErrorText(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

// The system's C library has no getdelim: the path grows byte by byte in the held buffer.
bool PathList::next(QByteArray& path) {
    for (;;) {
        std::size_t size = 0;
        int c = 0;
        while ((c = std::getc(file_)) != EOF && c != static_cast<unsigned char>(separator_)) {
            if (size + 1 >= capacity_) {
                const std::size_t grown = capacity_ ? capacity_ * 2 : 256;
                char* bigger = static_cast<char*>(std::realloc(line_, grown));
                if (bigger == nullptr) {
                    error_ = ErrorText(ENOMEM);
                    return false;
                }
                line_ = bigger;
                capacity_ = grown;
            }
            line_[size++] = static_cast<char>(c);
        }
        if (c == EOF && std::ferror(file_) != 0) {
            error_ = ErrorText(errno != 0 ? errno : EIO);
            return false;
        }
        // A list written on Windows ends its lines with CR LF.
        if (separator_ == '\n' && size > 0 && line_[size - 1] == '\r')
            --size;
        if (size > 0) {
            path = QByteArray(line_, static_cast<qsizetype>(size));
            return true;
        }
        if (c == EOF)
            return false;
    }
}

} // namespace tarnwick::batch
