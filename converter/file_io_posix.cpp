#include "extended_attributes.h"
#include "file_io.h"
#include "pending_temporaries.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

FailureKind kind_of(int err) {
    switch (err) {
    case EEXIST:
        return FailureKind::exists;
    case ENOENT:
        return FailureKind::missing;
    case EACCES:
    case EPERM:
    case EROFS:
        return FailureKind::refused;
    case ENOSPC:
    case EDQUOT:
        return FailureKind::no_room;
    default:
        return FailureKind::other;
    }
}

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct timespec timespec_of(std::int64_t ns) {
    std::int64_t seconds = ns / 1'000'000'000;
    std::int64_t rest = ns % 1'000'000'000;
    if (rest < 0) { // before 1970: the nanoseconds count forward from a whole second
        rest += 1'000'000'000;
        --seconds;
    }
    struct timespec t {};
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>(rest);
    return t;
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
int rename_no_replace(int folder, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#endif
    if (::linkat(folder, from, folder, to, 0) != 0)
        return errno;
    ::unlinkat(folder, from, 0);
    return 0;
}

} // namespace

InputFile::~InputFile() {
    close();
}

void InputFile::close() {
    if (file_ >= 0)
        ::close(static_cast<int>(file_));
    file_ = -1;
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
    tga::Error e = pread_fully(static_cast<int>(file_), offset, out, tga::ErrorCode::read_failed);
    if (e.code == tga::ErrorCode::read_failed)
        error_ = describe_errno(errno);
    return e;
}

bool file_facts(const char* path, FileFacts& out, std::string& error) {
    struct stat st {};
    if (::stat(path, &st) != 0) {
        error = describe_errno(errno);
        return false;
    }
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.identity = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.accessed_ns = nanoseconds(st.st_atim);
    out.modified_ns = nanoseconds(st.st_mtim);
    out.mode = static_cast<std::uint32_t>(st.st_mode);
    out.owner = static_cast<std::uint32_t>(st.st_uid);
    out.group = static_cast<std::uint32_t>(st.st_gid);
    return true;
}

bool sync_file_system(const char* folder, std::string& error) {
    int fd;
    do
        fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A folder one may write into but not open still took outputs: everything goes.
        ::sync();
        return true;
    }
#ifdef __linux__
    // One pass for the whole file system instead of one wait per file: this is what makes
    // writing thousands of small files cheap. Linux reports a failed write-back here.
    const int synced = ::syncfs(fd);
    const int err = errno;
    ::close(fd);
    if (synced != 0) {
        error = describe_errno(err);
        return false;
    }
#else
    ::close(fd);
    ::sync();
#endif
    return true;
}

bool sync_file_system(FolderHandle folder, std::string& error) {
#ifdef __linux__
    if (::syncfs(static_cast<int>(folder.handle)) == 0)
        return true;
    // A folder held only by name (O_PATH, for one that may be written into but not listed)
    // cannot be synced by itself: everything goes.
    if (errno == EBADF) {
        ::sync();
        return true;
    }
    error = describe_errno(errno);
    return false;
#else
    return sync_file_system(folder.path, error);
#endif
}

AtomicOutput::~AtomicOutput() {
    discard();
}

void AtomicOutput::name_temporaries(std::string prefix, std::string suffix) {
    temp_prefix_ = std::move(prefix);
    temp_suffix_ = std::move(suffix);
}

bool AtomicOutput::fail(int system_error) {
    failure_ = kind_of(system_error);
    error_ = system_error == EEXIST ? "file already exists" : describe_errno(system_error);
    return false;
}

bool AtomicOutput::create(const char* final_path, Naming naming) {
    folder_ = AT_FDCWD;
    final_path_ = final_path;
    folder_path_ = folder_of(final_path_);
    name_ = final_path_;
    return create_here(naming);
}

bool AtomicOutput::create_in(FolderHandle folder, const char* name, Naming naming) {
    folder_ = static_cast<int>(folder.handle);
    folder_path_ = folder.path;
    name_ = name;
    final_path_ = folder_path_ + "/" + name_;
    return create_here(naming);
}

bool AtomicOutput::create_here(Naming naming) {
#ifdef O_TMPFILE
    // Linking the anonymous file into place goes through /proc/self/fd, so without /proc it
    // could never get its name.
    if (naming == Naming::anonymous_if_possible && ::access("/proc/self/fd", X_OK) == 0) {
        const char* where = folder_ == AT_FDCWD ? folder_path_.c_str() : ".";
        do
            file_ = ::openat(folder_, where, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        while (file_ < 0 && errno == EINTR);
        if (file_ >= 0)
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
            return fail(errno);
    }
#else
    (void)naming;
#endif
    return create_named(folder_path_);
}

// A fresh temporary name beside the final one, remembered before it exists, so a signal can
// never find it on disk unknown. The caller holds signals off until it has made the file
// or forgotten the name, so a clean-up can never remove someone else's file of that name.
bool AtomicOutput::remember_temporary() {
    const std::string serial = std::to_string(temp_counter.fetch_add(1));
    const std::string own = temp_prefix_.empty() ? ".nconvert-" + std::to_string(::getpid()) + "-" +
                                                       serial + temp_suffix_
                                                 : temp_prefix_ + serial + temp_suffix_;
    temp_path_ = folder_path_ + "/" + own;
    temp_name_ = folder_ == AT_FDCWD ? temp_path_ : own;
    pending_slot_ = pending_temporaries::remember(temp_path_.c_str());
    if (pending_slot_ >= 0)
        return true;
    temp_path_.clear();
    temp_name_.clear();
    failure_ = FailureKind::other;
    error_ = "cannot keep track of another temporary file";
    return false;
}

void AtomicOutput::forget_temporary() {
    pending_temporaries::forget(pending_slot_);
    pending_slot_ = -1;
    temp_path_.clear();
    temp_name_.clear();
}

bool AtomicOutput::create_named(const std::string&) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const SignalsHeld held;
        if (!remember_temporary())
            return false;
        // O_EXCL: nothing planted under the name, a link included, is ever opened.
        do
            file_ = ::openat(folder_, temp_name_.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        while (file_ < 0 && errno == EINTR);
        if (file_ >= 0)
            return true;
        const int err = errno;
        forget_temporary();
        if (err != EEXIST)
            return fail(err);
    }
    failure_ = FailureKind::other;
    error_ = "no free temporary name";
    return false;
}

tga::Error AtomicOutput::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(file_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(n < 0 ? errno : EIO);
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
    const tga::Error e =
        pread_fully(static_cast<int>(file_), offset, out, tga::ErrorCode::verify_failed);
    if (e.code == tga::ErrorCode::verify_failed)
        fail(errno);
    return e;
}

bool AtomicOutput::sync() {
    if (::fsync(static_cast<int>(file_)) != 0)
        return fail(errno);
    return true;
}

bool AtomicOutput::commit() {
    return temp_path_.empty() ? commit_anonymous() : commit_named();
}

namespace {

// An anonymous file gets a name through its /proc entry (create() made sure there is one);
// linkat never replaces: a name taken meanwhile makes it fail with EEXIST.
int link_anonymous(int fd, int folder, const char* name) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

} // namespace

bool AtomicOutput::commit_anonymous() {
    if (const int err = link_anonymous(static_cast<int>(file_), folder_, name_.c_str()); err != 0) {
        fail(err);
        discard();
        return false;
    }
    const int closed = ::close(static_cast<int>(file_));
    file_ = -1;
    if (closed != 0) {
        // A late write-back error: what is at OUTPUT may be incomplete, so it must go.
        fail(errno);
        ::unlinkat(folder_, name_.c_str(), 0);
        return false;
    }
    return true;
}

bool AtomicOutput::commit_named() {
    if (::close(static_cast<int>(file_)) != 0) {
        file_ = -1;
        fail(errno);
        discard();
        return false;
    }
    file_ = -1;
    if (const int err = rename_no_replace(folder_, temp_name_.c_str(), name_.c_str()); err != 0) {
        fail(err);
        discard();
        return false;
    }
    forget_temporary();
    return true;
}

// Names the anonymous file with a fresh temporary name beside OUTPUT, remembered like any
// named temporary, for the rename that replaces.
bool AtomicOutput::name_anonymous_file() {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const SignalsHeld held;
        if (!remember_temporary())
            return false;
        const int err = link_anonymous(static_cast<int>(file_), folder_, temp_name_.c_str());
        if (err == 0)
            return true;
        forget_temporary();
        if (err != EEXIST)
            return fail(err);
    }
    failure_ = FailureKind::other;
    error_ = "no free temporary name";
    return false;
}

bool AtomicOutput::replace(const FileFacts& original) {
    if (replace_in_place(original))
        return true;
    discard();
    return false;
}

bool AtomicOutput::replace_in_place(const FileFacts& original) {
    const int fd = static_cast<int>(file_);
    // Only root (or the owner, for a group of theirs) may hand a file over; where that is
    // refused the new file stays ours, as any editor's save would leave it.
    if (original.owner != ::geteuid() || original.group != ::getegid()) {
        [[maybe_unused]] const int refused = ::fchown(fd, original.owner, original.group);
    }
    if (::fchmod(fd, static_cast<mode_t>(original.mode & 07777)) != 0)
        return fail(errno);
    // A replacement without the original's ACL, label or attributes would quietly change
    // who may read or write the file: it is not put in place then. They are read by path,
    // which only a caller that keeps its folder where it is may rely on.
    if (const std::string lost = copy_extended_attributes(final_path_, fd); !lost.empty()) {
        failure_ = FailureKind::other;
        error_ = lost + "; left as it is";
        return false;
    }
    const struct timespec times[2] = {timespec_of(original.accessed_ns),
                                      timespec_of(original.modified_ns)};
    if (::futimens(fd, times) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    // Named for the moment between link and rename only; should the process end in it by a
    // signal it cannot catch, the front end's leftover rule removes the name.
    if (temp_path_.empty() && !name_anonymous_file())
        return false;
    if (::renameat(folder_, temp_name_.c_str(), folder_, name_.c_str()) != 0)
        return fail(errno); // replace() discards it
    forget_temporary();
    ::close(fd);
    file_ = -1;
    return true;
}

void AtomicOutput::discard() {
    if (file_ >= 0) {
        ::close(static_cast<int>(file_));
        file_ = -1;
    }
    if (!temp_path_.empty()) {
        ::unlinkat(folder_, temp_name_.c_str(), 0);
        forget_temporary();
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
