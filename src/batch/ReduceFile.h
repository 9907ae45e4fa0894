#pragma once

#include "batch/BatchRow.h"

#include <QString>
#include <atomic>

// What becomes of each input.
enum class ReduceMode {
    NewFile, // write NAME-reduced.EXT, never replacing anything
    InPlace, // replace the input, only when the reduced form is smaller
};

struct ReduceJob {
    QString input;
    QString output; // the same as input in place
};

// Converts one file exactly as the converter does (the same codec, the same check of the
// written bytes, the same failure classes), so its output is byte for byte what
// `nconvert -c 1 -o OUTPUT INPUT` writes. A dry run encodes into a counter: every row is
// still decoded against its input, but nothing is created anywhere. Safe to call from
// several threads at once; `stop` abandons the file, leaving nothing behind.
BatchRow ReduceFile(const ReduceJob& job, ReduceMode mode, bool dryRun,
                    const std::atomic<bool>& stop);
