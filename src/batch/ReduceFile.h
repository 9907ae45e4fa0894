#pragma once

#include "batch/BatchRow.h"
#include "batch/ReduceJob.h"

#include <QString>
#include <atomic>

namespace tarnwick::batch {

// What becomes of each input.
enum class ReduceMode {
    NewFile, // write NAME-reduced.EXT, never replacing anything
    InPlace, // replace the input, only when the reduced form is smaller
};

// Converts one file as the converter does: a new file with the converter's codec, atomic
// output and failure texts, so it is byte for byte what `nconvert -c 1 -o OUTPUT INPUT`
// writes; in place with the same codec, the same check of the written bytes and the same
// failure classes. Either way nothing is written when the input changed while it was
// read. A dry run encodes into a counter: every row is still decoded against its input,
// but nothing is created anywhere. Safe to call from several threads at once; `stop`
// abandons the file in flight, whose output then never appears.
// `reformat` (tga::ReformatKind flags) lets the result take a smaller pixel format, as
// `nconvert --reformat` does with the same kinds; the row then names both formats.
BatchRow ReduceFile(const ReduceJob& job, ReduceMode mode, bool dryRun,
                    const std::atomic<bool>& stop, unsigned reformat = 0);

} // namespace tarnwick::batch
