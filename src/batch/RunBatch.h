#pragma once

#include "batch/BatchOptions.h"

#include <atomic>
#include <cstdio>

namespace tarnwick::batch {

// Walks the inputs, converts them on the worker threads, reports each row and the
// summary; returns the exit status: 0 when nothing failed, 1 when a file failed, 130 when
// `stop` was raised, 2 when the output folder cannot be made. A progress line as wide as
// `progressColumns` allows is redrawn on `err`; 0 draws none.
int RunBatch(const BatchOptions& options, const std::atomic<bool>& stop, int progressColumns,
             std::FILE* out, std::FILE* err);

} // namespace tarnwick::batch
