#include "file_io.h"
#include "pending_temporaries.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nconvert {
namespace {

extern "C" void remove_temporaries_and_die(int sig) {
    pending_temporaries::remove_all();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Distinguishes the temporary names of outputs created at once by several threads.
std::atomic<unsigned> temp_counter{0};

std::string describe_errno(int err) {
    return std::strerror(err);
}

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Linux renames without replacing in one call; elsewhere, or on file systems that refuse
// it, a hard link does the same (it fails if the name exists) and the temporary name goes.
int rename_no_replace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#endif
    if (::link(from, to) != 0)
        return errno;
    ::unlink(from);
    return 0;
}

} // namespace

InputFile::~InputFile() {
    if (file_ >= 0)
        ::close(file_);
}

bool InputFile::open(const char* path) {
    // Looked at before opening: opening a FIFO for reading waits for a writer, and opening a
    // device can have effects of its own.
    struct stat st {};
    if (::stat(path, &st) != 0) {
        error_ = describe_errno(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = "not a regular file";
        return false;
    }
    // Non-blocking in case the name was swapped for a FIFO since; fstat then tells.
    file_ = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file_ < 0) {
        error_ = describe_errno(errno);
        return false;
    }
    if (::fstat(file_, &st) != 0) {
        error_ = describe_errno(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = "not a regular file";
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

namespace {

// Holds off this thread's asynchronous signals for a few system calls.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
};

tga::Error pread_fully(int fd, std::uint64_t offset, std::span<std::uint8_t> out,
                       tga::ErrorCode on_failure) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {on_failure, "read error"};
        if (n == 0)
            return tga::truncated("file ends early");
        done += static_cast<std::size_t>(n);
    }
    return tga::no_error();
}

} // namespace

tga::Error InputFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > size_ || out.size() > size_ - offset)
        return tga::truncated("file ends early");
    return pread_fully(file_, offset, out, tga::ErrorCode::read_failed);
}

AtomicOutput::~AtomicOutput() {
    discard();
}

bool AtomicOutput::create(const char* final_path, Naming naming) {
    final_path_ = final_path;
    const std::string folder = folder_of(final_path_);
#ifdef O_TMPFILE
    // Linking the anonymous file into place goes through /proc/self/fd, so without /proc it
    // could never get its name.
    if (naming == Naming::anonymous_if_possible && ::access("/proc/self/fd", X_OK) == 0) {
        file_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (file_ >= 0)
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error_ = describe_errno(errno);
            return false;
        }
    }
#endif
    return create_named(folder);
}

bool AtomicOutput::create_named(const std::string& folder) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.nconvert-%ld-%u.tmp", static_cast<long>(::getpid()),
                      temp_counter.fetch_add(1));
        temp_path_ = folder + name;
        // Remembered before it exists, so a signal can never find it on disk unknown; and
        // signals wait until the open has told whether the name is ours, so a clean-up
        // can never remove someone else's file that happened to have it.
        const SignalsHeld held;
        pending_slot_ = pending_temporaries::remember(temp_path_.c_str());
        if (pending_slot_ < 0) {
            temp_path_.clear();
            error_ = "cannot keep track of another temporary file";
            return false;
        }
        file_ = ::open(temp_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file_ >= 0)
            return true;
        const int err = errno;
        pending_temporaries::forget(pending_slot_);
        pending_slot_ = -1;
        temp_path_.clear();
        if (err != EEXIST) {
            error_ = describe_errno(err);
            return false;
        }
    }
    error_ = "no free temporary name";
    return false;
}

tga::Error AtomicOutput::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(file_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = describe_errno(n < 0 ? errno : EIO);
            return {tga::ErrorCode::write_failed, "write error"};
        }
        size_ += static_cast<std::uint64_t>(n);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return tga::no_error();
}

tga::Error AtomicOutput::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > size_ || out.size() > size_ - offset)
        return tga::truncated("output ends early");
    return pread_fully(file_, offset, out, tga::ErrorCode::verify_failed);
}

bool AtomicOutput::commit() {
    return temp_path_.empty() ? commit_anonymous() : commit_named();
}

bool AtomicOutput::commit_anonymous() {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", static_cast<int>(file_));
    // linkat never replaces: an OUTPUT that appeared meanwhile makes it fail with EEXIST.
    if (::linkat(AT_FDCWD, self, AT_FDCWD, final_path_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error_ = errno == EEXIST ? "file already exists" : describe_errno(errno);
        discard();
        return false;
    }
    const int closed = ::close(file_);
    file_ = -1;
    if (closed != 0) {
        // A late write-back error: what is at OUTPUT may be incomplete, so it must go.
        error_ = describe_errno(errno);
        ::unlink(final_path_.c_str());
        return false;
    }
    return true;
}

bool AtomicOutput::commit_named() {
    if (::close(file_) != 0) {
        file_ = -1;
        error_ = describe_errno(errno);
        discard();
        return false;
    }
    file_ = -1;
    if (const int err = rename_no_replace(temp_path_.c_str(), final_path_.c_str()); err != 0) {
        error_ = err == EEXIST ? "file already exists" : describe_errno(err);
        discard();
        return false;
    }
    pending_temporaries::forget(pending_slot_);
    pending_slot_ = -1;
    temp_path_.clear();
    return true;
}

void AtomicOutput::discard() {
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        pending_temporaries::forget(pending_slot_);
        pending_slot_ = -1;
        temp_path_.clear();
    }
}

void pending_temporaries::remove_file_now(const char* path) noexcept {
    ::unlink(path);
}

void remove_pending_temporaries() noexcept {
    pending_temporaries::remove_all();
}

void install_temporary_cleanup_handlers() {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_die;
    sigemptyset(&action.sa_mask);
    for (int sig :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF})
        ::sigaction(sig, &action, nullptr);
}

void ignore_file_size_signal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

bool name_taken(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

} // namespace nconvert
