#include "batch/StandardStreams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tarnwick::batch {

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
    // The report is bytes: text mode would turn every "\n" into "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    // Names are UTF-8 throughout; a console shows them as such only when told.
    SetConsoleOutputCP(CP_UTF8);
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

// Windows' C library has no streams of one's own making, so nothing can count what would
// be written: the caller then writes to standard output, which is the null device by now,
// and a report written into a closed output goes unnoticed there.
std::FILE* CountingNullStream(std::uint64_t&) {
    return nullptr;
}

} // namespace tarnwick::batch
