#pragma once

// Named temporary files this process has open and not yet renamed into place, kept where a
// signal handler can reach them without locks or allocation. Several outputs may be pending
// at once, from any thread.

namespace nconvert::pending_temporaries {

// Records `path` before the file is created, so no moment exists in which it is on disk
// and unknown here. Returns a slot for forget(), or -1 when the path is too long, every
// slot is taken, or clean-up has begun (the caller then must not create the file).
int remember(const char* path) noexcept;

// After the rename into place, or after the caller removed the file itself.
void forget(int slot) noexcept;

// Unlinks every pending temporary. Async-signal-safe; once called, remember() refuses new
// paths, so nothing can be created behind it while the process ends.
void remove_all() noexcept;

} // namespace nconvert::pending_temporaries
