#pragma once

#include "batch/BatchRow.h"

#include <cstdint>

namespace tarnwick::batch {

// What the summary says: counts by outcome and the bytes of the files that came through.
struct RunTally {
    std::uint64_t files = 0;
    std::uint64_t reduced = 0;
    std::uint64_t notSmaller = 0;
    std::uint64_t kept = 0;
    std::uint64_t failed = 0;
    std::uint64_t interrupted = 0;
    std::uint64_t bytesBefore = 0;
    std::uint64_t bytesAfter = 0;
    std::uint64_t formatChanged = 0; // results in another pixel format than their input

    void add(const BatchRow& row);
    // Percent of bytesBefore saved; 0 when nothing came through.
    double savingPercent() const;
};

} // namespace tarnwick::batch
