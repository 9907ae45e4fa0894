#pragma once

// The converter's only contact with the operating system's file API, implemented once per
// platform (file_io_posix.cpp, file_io_win.cpp). Paths are UTF-8 on every platform.

#include "tga/io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nconvert {

class InputFile final : public tga::ByteSource {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() override;

    // False with error_text() set when the path is missing, unreadable or not a regular file.
    bool open(const char* path);
    std::uint64_t size() const override { return size_; }
    tga::Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;
    const std::string& error_text() const { return error_; }

private:
    std::intptr_t file_ = -1; // a descriptor, or a Windows HANDLE; -1 for none on both
    std::uint64_t size_ = 0;
    std::string error_;
};

// A new file that appears at its final path complete or not at all. It is written as an
// anonymous file in OUTPUT's folder (Linux O_TMPFILE), which has no name until commit() links
// it into place, refusing to replace anything; a process killed by any means leaves nothing.
// Where the file system cannot, it is written under a temporary name beside OUTPUT (created
// exclusively) and renamed without replacing; until commit() succeeds, destruction or
// remove_pending_temporaries() removes that name. On Windows the temporary name is always
// used, created to be deleted when closed (so a killed process leaves nothing there too)
// until just before the rename. Instances are independent and may live in several threads
// at once.
class AtomicOutput final : public tga::ByteSink, public tga::ByteSource {
public:
    enum class Naming {
        anonymous_if_possible,
        named, // the fallback, chosen directly so it can be exercised where both work
    };

    AtomicOutput() = default;
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    ~AtomicOutput() override;

    bool create(const char* final_path, Naming naming = Naming::anonymous_if_possible);
    tga::Error write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t size() const override { return size_; }
    // Reads back what was written, for verification.
    tga::Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;
    // False with error_text() set if the final path exists by now or the link or rename fails.
    bool commit();
    void discard();
    const std::string& error_text() const { return error_; }
    // The temporary's name while one is pending, empty for an anonymous file.
    const std::string& temporary_path() const { return temp_path_; }

private:
    bool create_named(const std::string& folder);
    bool commit_anonymous();
    bool commit_named();

    std::intptr_t file_ = -1; // a descriptor, or a Windows HANDLE; -1 for none on both
    int pending_slot_ = -1;
    std::uint64_t size_ = 0;
    std::string final_path_;
    std::string temp_path_;
    std::vector<wchar_t> wide_temp_path_; // Windows: the name the system knows, for the rename
    std::string error_;
};

// Removes every named temporary an AtomicOutput of this process still has pending.
// Async-signal-safe: for a termination handler, which then ends the process. Once called,
// no new named temporary can be created. Anonymous files need nothing: they vanish with
// the process.
void remove_pending_temporaries() noexcept;

// For nconvert's start-up: handlers for the signals that end a process by default (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF) that remove
// pending temporaries and then end the process by the same signal; on Windows, a console
// control handler that removes them before the process ends. A program with handlers of its
// own calls remove_pending_temporaries() from them instead.
void install_temporary_cleanup_handlers();

// A file-size limit (ulimit -f) then makes a write fail with EFBIG, which is reported and
// cleaned up like any other write failure, instead of killing the process mid-write.
// Nothing to do on Windows, which has no such signal.
void ignore_file_size_signal();

// Whether anything (a file, a folder, a dangling link) already has this name.
bool name_taken(const char* path);

} // namespace nconvert
