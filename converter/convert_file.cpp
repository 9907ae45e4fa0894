/*
 * Runs one conversion between two paths and reports it as a FileOutcome instead of printing
 * anything. convert_file() wraps convert_paths() so that running out of memory becomes
 * exit_internal. convert_paths() opens the input and refuses an output name that already exists.
 * It then creates an AtomicOutput, encodes, verifies by reading the output back, and commits only
 * after both succeed, discarding the output on any codec error. exit_code_for() maps codec errors
 * to ExitCodes, and write_failure_reason() picks the cause a write failure shows.
 */
#include "convert_file.h"

#include "file_io.h"
#include "tga/converter.h"

#include <new>

namespace nconvert {
namespace {

// A value outside the listed codes falls through the switch to exit_internal.
ExitCode exit_code_for(tga::ErrorCode code) {
    switch (code) {
    case tga::ErrorCode::none:
        return exit_ok;
    case tga::ErrorCode::truncated:
        return exit_truncated;
    case tga::ErrorCode::malformed:
        return exit_malformed;
    case tga::ErrorCode::unsupported:
        return exit_unsupported;
    case tga::ErrorCode::read_failed:
        return exit_cannot_read;
    case tga::ErrorCode::write_failed:
        return exit_cannot_write;
    case tga::ErrorCode::verify_failed:
        return exit_verify_failed;
    }
    return exit_internal;
}

FileOutcome failure(ExitCode code, const char* file, const char* what, std::string detail) {
    FileOutcome outcome;
    outcome.exit_code = code;
    outcome.file = file;
    outcome.what = what;
    outcome.detail = std::move(detail);
    return outcome;
}

FileOutcome convert_paths(const char* input_path, const char* output_path, unsigned kinds) {
    InputFile input;
    if (!input.open(input_path))
        return failure(exit_cannot_read, input_path, "cannot read", input.error_text());
    // Checked up front so a taken name is reported before any work is done; commit() still refuses
    // a name taken in between.
    if (name_taken(output_path))
        return failure(exit_cannot_write, output_path, "cannot write", "file already exists");

    AtomicOutput output;
    if (!output.create(output_path))
        return failure(exit_cannot_write, output_path, "cannot write", output.error_text());

    tga::Conversion conversion;
    tga::Error e = tga::encode(input, output, kinds, conversion);
    // Verification runs only after a clean encode and reads the written bytes back through the
    // output.
    if (!e)
        e = tga::verify(input, output, conversion);
    if (e) {
        output.discard();
        // Write failures name the output path; every other codec error concerns the input and
        // names it.
        if (e.code == tga::ErrorCode::write_failed)
            return failure(exit_cannot_write, output_path, "cannot write",
                           write_failure_reason(e, output.error_text()));
        return failure(exit_code_for(e.code), input_path, tga::code_name(e.code), e.detail);
    }
    const std::uint64_t written = output.size();
    if (!output.commit())
        return failure(exit_cannot_write, output_path, "cannot write", output.error_text());
    FileOutcome done;
    done.input_size = input.size();
    done.output_size = written;
    // Set only on success; a failure() outcome leaves both formats empty.
    done.format_before = tga::pixel_format_name(conversion.layout.header);
    done.format_after = tga::pixel_format_name(conversion.format.header);
    return done;
}

} // namespace

std::string write_failure_reason(const tga::Error& codec, const std::string& output_reason) {
    return output_reason.empty() ? codec.detail : output_reason;
}

FileOutcome convert_file(const char* input_path, const char* output_path, unsigned reformat_kinds) {
    // Only std::bad_alloc is turned into an outcome here; any other exception propagates to the
    // caller.
    try {
        return convert_paths(input_path, output_path, reformat_kinds);
    } catch (const std::bad_alloc&) {
        // Everything the attempt allocated is released by now, and its output discarded.
        return failure(exit_internal, input_path, "internal error", "out of memory");
    }
}

} // namespace nconvert
