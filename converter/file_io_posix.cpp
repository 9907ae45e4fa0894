#include "file_io.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nconvert {
namespace {

// The temporary file's name, kept where a signal handler can reach it without allocating.
char pending_temp[4096];
volatile std::sig_atomic_t have_pending_temp = 0;

extern "C" void remove_temp_and_die(int sig) {
    if (have_pending_temp)
        ::unlink(pending_temp);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void install_cleanup_handlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(sig, remove_temp_and_die);
}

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
    if (fd_ >= 0)
        ::close(fd_);
}

bool InputFile::open(const char* path) {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = describe_errno(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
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
    return pread_fully(fd_, offset, out, tga::ErrorCode::read_failed);
}

AtomicOutput::~AtomicOutput() {
    discard();
}

bool AtomicOutput::create(const char* final_path) {
    install_cleanup_handlers();
    final_path_ = final_path;
    const std::string folder = folder_of(final_path_);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.nconvert-%ld-%u.tmp", static_cast<long>(::getpid()),
                      attempt);
        temp_path_ = folder + name;
        if (temp_path_.size() >= sizeof pending_temp) {
            error_ = "path too long";
            return false;
        }
        std::memcpy(pending_temp, temp_path_.c_str(), temp_path_.size() + 1);
        have_pending_temp = 1;
        fd_ = ::open(temp_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return true;
        have_pending_temp = 0;
        if (errno != EEXIST) {
            error_ = describe_errno(errno);
            return false;
        }
    }
    error_ = "no free temporary name";
    return false;
}

tga::Error AtomicOutput::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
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
    return pread_fully(fd_, offset, out, tga::ErrorCode::verify_failed);
}

bool AtomicOutput::commit() {
    if (::close(fd_) != 0) {
        fd_ = -1;
        error_ = describe_errno(errno);
        discard();
        return false;
    }
    fd_ = -1;
    if (const int err = rename_no_replace(temp_path_.c_str(), final_path_.c_str()); err != 0) {
        error_ = err == EEXIST ? "file already exists" : describe_errno(err);
        discard();
        return false;
    }
    have_pending_temp = 0;
    temp_path_.clear();
    return true;
}

void AtomicOutput::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        have_pending_temp = 0;
        temp_path_.clear();
    }
}

bool name_taken(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

} // namespace nconvert
