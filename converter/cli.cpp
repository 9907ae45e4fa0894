/*
 * Turns nconvert's command line into one conversion and a process exit code. run() wraps
 * parse_and_convert() so that an escaping exception still yields one stderr line and
 * exit_internal. parse_and_convert() answers --help and --version, takes the last argument as the
 * input, walks the options before it, and hands the resulting Arguments to convert(). convert()
 * maps convert_file()'s FileOutcome to an exit code and prints one failure_line on failure. Usage
 * problems stop at usage_error() with exit_usage and never reach convert_file().
 */
#include "cli.h"

#include "convert_file.h"
#include "failure_line.h"
#include "reformat_kinds.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#ifndef NCONVERT_VERSION
// Used when the build defines no version; it is pasted into the --version string, so it has to be
// a string literal.
#define NCONVERT_VERSION "0"
#endif

namespace nconvert {
namespace {

// Printed to stdout with exit_ok; the exit codes it lists mirror ExitCode in cli.h.
constexpr const char* help_text =
    "usage: nconvert [-c 1] [--reformat[=KINDS]] -o OUTPUT INPUT\n"
    "\n"
    "Writes the TGA image INPUT again as OUTPUT with run-length-encoded pixel data.\n"
    "Every packet stays within its scan line and the packets of each line are the\n"
    "shortest possible. Everything else in the file (image ID, colour map, developer\n"
    "and extension areas, footer) is kept, its offsets moved to follow the new data.\n"
    "The output is decoded and compared with the input before it appears at OUTPUT.\n"
    "\n"
    "  -c 1        compression: 1 is run-length encoding, the only one offered\n"
    "  -o OUTPUT   output file, taken literally; it must not exist yet\n"
    "  --reformat[=KINDS]\n"
    "              also allow another pixel format where it is smaller and every\n"
    "              pixel stays the same. KINDS, comma-separated (default:\n"
    "              alpha,gray,palette):\n"
    "                alpha          24-bit colour when all alpha is 255\n"
    "                gray           8-bit gray\n"
    "                palette        8-bit colour-mapped (type 9), 24-bit map, for\n"
    "                               up to 256 opaque colours\n"
    "                palette-alpha  the same with a 32-bit map, for up to 256\n"
    "                               colours with alpha; Pillow (at least up to\n"
    "                               9.4) cannot read these files\n"
    "              Not every program reads every TGA type: use it only when\n"
    "              yours do.\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "\n"
    "Options come first; the last argument is always the input, even if it begins\n"
    "with '-'.\n"
    "\n"
    "Exit codes (on failure nothing is left at OUTPUT and one line goes to stderr):\n"
    "  0  OUTPUT holds the re-encoded image\n"
    "  1  usage error\n"
    "  2  cannot read INPUT (also: it is not a regular file)\n"
    "  3  INPUT is not a TGA image of a supported kind (types 1, 2, 3, 9, 10, 11)\n"
    "  4  INPUT is malformed (sizes or offsets that contradict each other or the file)\n"
    "  5  INPUT is truncated\n"
    "  6  verification failed: the output would not decode to the input's pixels\n"
    "  7  cannot write OUTPUT (including: it already exists, or a file-size limit)\n"
    "  8  internal error (out of memory)\n";

// Prints the single escaped line and passes CODE through, so a caller can write return fail(...).
int fail(int code, std::string_view file, std::string_view what, std::string_view detail) {
    std::fputs(failure_line(file, what, detail).c_str(), stderr);
    return code;
}

// Usage problems have their own fixed format, with no file name, and always end with exit_usage
// (1).
int usage_error(const char* reason) {
    std::fprintf(stderr, "nconvert: usage: %s (try nconvert --help)\n", reason);
    return exit_usage;
}

// What a valid command line reduces to; input and output point into argv, so they live as long as
// it does.
struct Arguments {
    const char* input = nullptr;
    const char* output = nullptr;
    // Zero means --reformat has not been seen, which is how a second --reformat is detected.
    unsigned reformat_kinds = 0; // tga::ReformatKind flags
};

int convert(const Arguments& args) {
    const FileOutcome outcome = convert_file(args.input, args.output, args.reformat_kinds);
    if (outcome.ok())
        return exit_ok;
    // The file named is the one the failure concerns: the output for write failures, otherwise the
    // input.
    return fail(outcome.exit_code, outcome.file, outcome.what, outcome.detail);
}

int parse_and_convert(int argc, char** argv) {
    // --help and --version count here only as the sole argument; with more arguments they are
    // recognised only among the options, because the last argument is always the input.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help_text, stdout);
        return exit_ok;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("nconvert " NCONVERT_VERSION "\n", stdout);
        return exit_ok;
    }
    if (argc < 2)
        return usage_error("no input file");

    Arguments args;
    // The input is fixed before any option is examined, so 'nconvert -x' takes '-x' as the input
    // and then fails for lacking -o.
    args.input = argv[argc - 1];
    bool compression_given = false;
    // Options occupy argv[1] to argv[argc-2]. For 'nconvert -o out in', argc is 4 and last_option
    // is 2: the loop meets '-o' at 1 and takes 'out' as its value.
    const int last_option = argc - 2;
    for (int i = 1; i <= last_option; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            std::fputs(help_text, stdout);
            return exit_ok;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::fputs("nconvert " NCONVERT_VERSION "\n", stdout);
            return exit_ok;
        }
        const std::string_view option(arg);
        if (option == "--reformat" || option.starts_with("--reformat=")) {
            // A parsed set of zero is rejected below, so a nonzero value here can only come from
            // an earlier --reformat.
            if (args.reformat_kinds != 0)
                return usage_error("--reformat given twice");
            // Bare --reformat uses the default list; otherwise everything after '=' is parsed, so
            // '--reformat=' parses an empty list.
            const std::string_view list = option == "--reformat"
                                              ? default_reformat_kinds
                                              : option.substr(std::strlen("--reformat="));
            args.reformat_kinds = parse_reformat_kinds(list);
            if (args.reformat_kinds == 0)
                return usage_error(
                    ("--reformat takes a comma list of " + std::string(reformat_kind_names))
                        .c_str());
            continue;
        }
        const bool is_c = std::strcmp(arg, "-c") == 0;
        const bool is_o = std::strcmp(arg, "-o") == 0;
        if (!is_c && !is_o)
            return usage_error("unknown option");
        // The value slot would be the input itself: 'nconvert -o in' has no room for both an
        // output and an input.
        if (i == last_option)
            return usage_error(is_c ? "-c needs a value" : "-o needs a file name");
        // Advancing i here keeps the loop from reading the value as another option.
        const char* value = argv[++i];
        if (is_c) {
            if (compression_given)
                return usage_error("-c given twice");
            // Only the exact text "1" is accepted; "01" or "1 " is a usage error.
            if (std::strcmp(value, "1") != 0)
                return usage_error("only compression 1 (RLE) is offered");
            compression_given = true;
        } else {
            if (args.output)
                return usage_error("-o given twice");
            // An empty -o value is treated as missing and never reaches the file system.
            if (*value == '\0')
                return usage_error("-o needs a file name");
            args.output = value;
        }
    }
    // -c may be left out; -o may not.
    if (!args.output)
        return usage_error("no output file (-o)");
    return convert(args);
}

} // namespace

// Only std::bad_alloc and other std::exception types are caught; each is reported as one line
// naming the input and ends with exit_internal (8).
int run(int argc, char** argv) {
    // Whatever fails, the line names the file it was working on, like every other failure.
    const char* input = argc >= 2 ? argv[argc - 1] : "nconvert";
    try {
        return parse_and_convert(argc, argv);
    } catch (const std::bad_alloc&) {
        // The input and the exception text both pass through printable(), so the message stays on
        // one line.
        std::fprintf(stderr, "nconvert: %s: internal error: out of memory\n",
                     printable(input).c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "nconvert: %s: internal error: %s\n", printable(input).c_str(),
                     printable(ex.what()).c_str());
    }
    return exit_internal;
}

} // namespace nconvert
