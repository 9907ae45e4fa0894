#pragma once

#include <cstdint>
#include <cstdio>

namespace tarnwick::batch {

// Which of the standard descriptors 0-2 the program was started without. A file opened
// later would get such a number and then receive what was meant for the closed stream,
// so each is given /dev/null instead; what was closed is remembered.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};
ClosedStandardStreams ClaimStandardDescriptors();

// The standard descriptors' numbers, the same on every system.
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// The width of the terminal on `fd`; 0 when it is no terminal.
int TerminalColumns(int fd);

// Whether a terminal acts on escape sequences such as erase-to-end-of-line; a Windows console
// prints them as they are unless asked otherwise, which older ones cannot be.
bool TerminalTakesEscapes();

// Gives the console back as the program found it (Windows: the code page it was told to
// show the program's UTF-8 in). Called on every way out; nothing to do on POSIX.
void RestoreConsole();

// A stream that takes everything written to it, keeps nothing, and counts the bytes: where
// the report goes when standard output is closed, so that a report that could not be
// delivered is noticed. Null where the system has no such streams (Windows).
std::FILE* CountingNullStream(std::uint64_t& written);

} // namespace tarnwick::batch
