#include "cli.h"
#include "file_io.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Invalid UTF-16 (an unpaired surrogate) becomes U+FFFD rather than ending the program: the
// name then fails to open and the failure line says so.
std::string to_utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

} // namespace

// wmain, not main: the narrow arguments are the ANSI code page's rendering of the command
// line, which loses every character outside it.
int wmain(int argc, wchar_t** argv) {
    // Lines end in "\n" exactly as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    nconvert::install_temporary_cleanup_handlers();
    nconvert::ignore_file_size_signal();

    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        texts.push_back(to_utf8(argv[i]));
    std::vector<char*> utf8;
    for (std::string& t : texts)
        utf8.push_back(t.data());
    utf8.push_back(nullptr);
    return nconvert::run(argc, utf8.data());
}
