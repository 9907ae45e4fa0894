#pragma once

// The converter's only contact with the operating system's file API, implemented once per
// platform (file_io_posix.cpp, file_io_win.cpp). Paths are UTF-8 on every platform.

#include "tga/io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nconvert {

// What a failure was about, for a caller that decides how far it reaches: a name that is
// taken or a folder that is gone concern one file, a refusal or a full disk every later one.
enum class FailureKind { none, exists, missing, refused, no_room, other };

// A file as it was seen: identity, size and times for "changed meanwhile" checks, and what
// a replacement in place keeps. Permission bits, owner and group are the POSIX ones (zero on
// Windows, where the replacement keeps the original's own security instead).
struct FileFacts {
    std::uint64_t device = 0;
    std::uint64_t identity = 0;
    std::uint64_t size = 0;
    std::int64_t accessed_ns = 0; // since 1970
    std::int64_t modified_ns = 0;
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;

    // The same file, not written since: identity, size and modification time all agree.
    bool same_content_as(const FileFacts& other) const {
        return device == other.device && identity == other.identity && size == other.size &&
               modified_ns == other.modified_ns;
    }
};

// Follows links. False with `error` set when the path cannot be looked at.
bool file_facts(const char* path, FileFacts& out, std::string& error);

class InputFile final : public tga::ByteSource {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() override;

    // False with error_text() set when the path is missing, unreadable or not a regular file;
    // a failed read sets it too.
    bool open(const char* path);
    // Lets go of the file before the object ends: Windows will not rename anything over a
    // file still open, even one opened to share deletion.
    void close();
    std::uint64_t size() const override { return size_; }
    tga::Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;
    const std::string& error_text() const { return error_; }

private:
    std::intptr_t file_ = -1; // a descriptor, or a Windows HANDLE; -1 for none on both
    std::uint64_t size_ = 0;
    std::string error_;
};

// A folder its owner holds open for as long as outputs are made in it (AtomicOutput::create_in).
// On POSIX every file is made and named relative to the descriptor, so the folder may be
// renamed, or a link or another folder put at its path, without sending anything elsewhere.
// On Windows the path is used: the owner holds the folder open without sharing deletion,
// which keeps anyone from renaming or removing it meanwhile.
struct FolderHandle {
    std::intptr_t handle = -1; // a descriptor, or a Windows HANDLE
    // As it was opened (UTF-8); also what messages and the temporaries' table show.
    const char* path = nullptr;
};

// The one durable writer: a new file that appears at its final path complete or not at all,
// or the complete replacement of an existing one. It is written as an anonymous file in
// OUTPUT's folder (Linux O_TMPFILE), which has no name until commit() links it into place,
// refusing to replace anything; a process killed by any means leaves nothing. Where the
// file system cannot, it is written under a temporary name beside OUTPUT (created
// exclusively) and renamed without replacing; until commit() succeeds, destruction or
// remove_pending_temporaries() removes that name. On Windows the temporary name is always
// used, created to be deleted when closed (so a killed process leaves nothing there too)
// until just before the rename. Instances are independent and may live in several threads
// at once. Every failure leaves error_text() (the system's words) and failure().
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

    // How a temporary name is made: PREFIX, a number, SUFFIX, in OUTPUT's folder. A front end
    // that removes the leftovers of killed runs by their names says which names are its own;
    // the default is ".nconvert-<pid>-N.tmp". Set before create().
    void name_temporaries(std::string prefix, std::string suffix);

    bool create(const char* final_path, Naming naming = Naming::anonymous_if_possible);
    // The same for the file NAME (no folder part) in FOLDER, which must stay open until this
    // output is committed or discarded: making, naming, replacing and removing all go by the
    // folder itself, never by its path again.
    bool create_in(FolderHandle folder, const char* name,
                   Naming naming = Naming::anonymous_if_possible);
    tga::Error write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t size() const override { return size_; }
    // Reads back what was written, for verification.
    tga::Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;
    // Puts the bytes written so far on disk. Not needed before commit() where a later sync
    // of the whole file system (sync_file_system) covers many outputs at once.
    bool sync();
    // False with error_text() set if the final path exists by now or the link or rename fails.
    bool commit();
    // Puts the file in place of the existing final path in one step, after it has reached
    // the disk, with the permission bits, owner (where allowed) and times of `original` and
    // the ACLs and extended attributes the final path has now; not at all when those cannot
    // all be kept, and then the new file is discarded. The name never stands for anything but
    // one complete file, old or new.
    // A temporary name exists, if ever, only from just before the rename until it.
    bool replace(const FileFacts& original);
    void discard();
    const std::string& error_text() const { return error_; }
    FailureKind failure() const { return failure_; }
    // The temporary's name while one is pending, empty for an anonymous file.
    const std::string& temporary_path() const { return temp_path_; }

private:
    bool create_named(const std::string& folder);
    bool create_here(Naming naming); // POSIX: in folder_, after create or create_in
    bool remember_temporary();       // POSIX: a fresh temporary name, in the table
    void forget_temporary();         // the temporary is gone or named: out of the table
    bool commit_anonymous();         // POSIX
    bool commit_named();
    bool name_anonymous_file(); // POSIX
    bool replace_in_place(const FileFacts& original);
    std::string next_temporary_name() const; // Windows: the name alone, without a folder
    bool fail(int system_error);

    std::intptr_t file_ = -1; // a descriptor, or a Windows HANDLE; -1 for none on both
    int pending_slot_ = -1;
    std::uint64_t size_ = 0;
    // POSIX: what the names below are relative to (the working folder unless create_in),
    // its path, the final name and the temporary's name.
    int folder_ = -1;
    std::string folder_path_;
    std::string name_;
    std::string temp_name_;
    std::string final_path_;
    std::string temp_path_;
    std::string temp_prefix_;
    std::string temp_suffix_ = ".tmp";
    std::vector<wchar_t> wide_temp_path_; // Windows: the name the system knows, for the rename
    std::string error_;
    FailureKind failure_ = FailureKind::none;
};

#ifndef _WIN32
// Waits until everything written so far into the file system that holds FOLDER is on disk:
// one wait for any number of outputs (Linux syncfs; elsewhere every file system). False with
// `error` set when the system reports a failed write-back. Windows lets only administrators
// flush a whole volume: there each output is put on disk by its own sync().
bool sync_file_system(const char* folder, std::string& error);
// The same for the file system that holds an open folder.
bool sync_file_system(FolderHandle folder, std::string& error);
#endif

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
