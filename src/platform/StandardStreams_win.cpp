#include "batch/StandardStreams.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tarnwick::batch {

namespace {
UINT foundOutputPage = 0; // 0: not changed
} // namespace

ClosedStandardStreams ClaimStandardDescriptors() {
    bool closed[3] = {false, false, false};
    for (int fd = 0; fd < 3; ++fd) {
        // -2: the C library has the number but no stream behind it (no console, nothing given).
        const intptr_t handle = _get_osfhandle(fd);
        if (handle != -1 && handle != -2)
            continue;
        closed[fd] = true;
        const int opened = _open("NUL", _O_RDWR | _O_BINARY);
        if (opened >= 0 && opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
    }
    // The report is bytes, UTF-8 like every name here. In text mode the C library turns
    // "\n" into "\r\n" and, writing to a console, may read the bytes in a code page of its
    // own; the console shows them as UTF-8 once told so.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Unbuffered, the C library writes a line in pieces that can split a character, and a
    // console shows each half as garbage; the report flushes each whole line instead.
    static char errorBuffer[4096];
    std::setvbuf(stderr, errorBuffer, _IOFBF, sizeof errorBuffer);
    const UINT found = GetConsoleOutputCP();
    if (found != 0 && found != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        foundOutputPage = found;
        std::atexit(RestoreConsole);
    }
    return {closed[0], closed[1], closed[2]};
}

int TerminalColumns(int fd) {
    if (_isatty(fd) == 0)
        return 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (GetConsoleScreenBufferInfo(console, &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80; // a terminal that does not say: the classic width
}

bool TerminalTakesEscapes() {
    return false;
}

void RestoreConsole() {
    if (foundOutputPage != 0)
        SetConsoleOutputCP(foundOutputPage);
}

// Windows' C library has no streams of one's own making, so nothing can count what would
// be written: the caller then writes to standard output, which is the null device by now,
// and a report written into a closed output goes unnoticed there.
std::FILE* CountingNullStream(std::uint64_t&) {
    return nullptr;
}

} // namespace tarnwick::batch
