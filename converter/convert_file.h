#pragma once

// One file in, one file out: what the nconvert command does for its two paths, as a
// function, so other front ends (the batch program) write byte-identical outputs with the
// same guarantees without starting a process per file.

#include "cli.h"
#include "tga/error.h"

#include <cstdint>
#include <string>

namespace nconvert {

struct FileOutcome {
    ExitCode exit_code = exit_ok;
    std::string file;   // the path the failure is about (input or output); empty on success
    std::string what;   // the failure's class as printed: "cannot read", "malformed", ...
    std::string detail; // the reason, possibly empty
    std::uint64_t input_size = 0;
    std::uint64_t output_size = 0;
    // The pixel formats the input and the output declare (tga::pixel_format_name), on success.
    std::string format_before;
    std::string format_after;

    bool ok() const { return exit_code == exit_ok; }
};

// Reads input, encodes, verifies and makes output appear complete or not at all. Never
// replaces an existing output. `reformat_kinds` (tga::ReformatKind flags) lets the output
// take another pixel format where that is smaller and shows the same pixels.
FileOutcome convert_file(const char* input, const char* output, unsigned reformat_kinds = 0);

// The cause printed when writing fails: the output file's own (the system's reason) when it
// has one, else the codec's, which refused to go on by itself.
std::string write_failure_reason(const tga::Error& codec, const std::string& output_reason);

} // namespace nconvert
