#pragma once

// Named temporary files this process has open and not yet renamed into place, kept where a
// signal handler (or, on Windows, the console control thread) can reach them without locks
// or allocation. Several outputs may be pending at once, from any thread.

namespace nconvert::pending_temporaries {

// The platform's own spelling of a path: what removing a file takes without converting,
// which a handler could not do safely.
#ifdef _WIN32
using native_char = wchar_t;
#else
using native_char = char;
#endif

// Records `path` before the file is created, so no moment exists in which it is on disk
// and unknown here. Returns a slot for forget(), or -1 when every slot is taken, memory for
// the path is short, or clean-up has begun (the caller then must not create the file).
int remember(const native_char* path) noexcept;

// After the rename into place, or after the caller removed the file itself.
void forget(int slot) noexcept;

// Removes every pending temporary. Safe in a signal handler; once called, remember() refuses
// new paths, so nothing can be created behind it while the process ends.
void remove_all() noexcept;

// The platform's removal by name, implemented beside the rest of the file layer. Must be
// safe in a signal handler.
void remove_file_now(const native_char* path) noexcept;

} // namespace nconvert::pending_temporaries
