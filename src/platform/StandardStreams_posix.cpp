#include "batch/StandardStreams.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tarnwick::batch {

ClosedStandardStreams ClaimStandardDescriptors() {
    bool closed[3] = {false, false, false};
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        closed[fd] = true;
        // The lowest free number is the one closed, as every lower one is open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    return {closed[0], closed[1], closed[2]};
}

int TerminalColumns(int fd) {
    if (::isatty(fd) != 1)
        return 0;
    struct winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80; // a terminal that does not say: the classic width
}

bool TerminalTakesEscapes() {
    return true;
}

void RestoreConsole() {}

namespace {
ssize_t countWrite(void* cookie, const char*, size_t size) {
    *static_cast<std::uint64_t*>(cookie) += size;
    return static_cast<ssize_t>(size);
}
} // namespace

std::FILE* CountingNullStream(std::uint64_t& written) {
    cookie_io_functions_t functions{};
    functions.write = countWrite;
    return ::fopencookie(&written, "w", functions);
}

} // namespace tarnwick::batch
