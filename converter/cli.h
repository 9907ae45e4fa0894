#pragma once

namespace nconvert {

// One exit code per class of failure, so a caller can tell them apart without parsing text.
enum ExitCode : int {
    exit_ok = 0,
    exit_usage = 1,
    exit_cannot_read = 2,
    exit_unsupported = 3,
    exit_malformed = 4,
    exit_truncated = 5,
    exit_verify_failed = 6,
    exit_cannot_write = 7,
    exit_internal = 8,
};

int run(int argc, char** argv);

} // namespace nconvert
