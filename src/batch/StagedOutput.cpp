#include "batch/StagedOutput.h"

#include "batch/ExtendedAttributes.h"
#include "batch/LeftoverTemporaries.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick::batch {

namespace {

// Hidden stand-in names must differ between threads and between runs in one folder.
std::string freshHiddenName(const std::string& folder) {
    static std::atomic<unsigned long> counter{0};
    return folder + '/' + TemporaryName(counter.fetch_add(1, std::memory_order_relaxed));
}

bool noAnonymousFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

constexpr tga::Error kInterrupted{tga::ErrorCode::write_failed, "interrupted"};

} // namespace

StagedOutput::~StagedOutput() {
    discard();
}

bool StagedOutput::fail(int err) {
    error_ = err == EEXIST ? "file already exists" : std::strerror(err);
    return false;
}

bool StagedOutput::create(const std::string& folder) {
    folder_ = folder.empty() ? std::string(".") : folder;
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        anonymous_ = true;
        return true;
    }
    if (!noAnonymousFiles(errno))
        return fail(errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = freshHiddenName(folder_);
        fd_ = ::open(tempPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return true;
        if (errno != EEXIST) {
            const int err = errno;
            tempPath_.clear();
            return fail(err);
        }
    }
    tempPath_.clear();
    error_ = "no free temporary name";
    return false;
}

tga::Error StagedOutput::write(std::span<const std::uint8_t> bytes) {
    if (stopped())
        return kInterrupted;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = std::strerror(n < 0 ? errno : EIO);
            return {tga::ErrorCode::write_failed, "write error"};
        }
        size_ += static_cast<std::uint64_t>(n);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return tga::no_error();
}

tga::Error StagedOutput::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (stopped())
        return kInterrupted;
    if (offset > size_ || out.size() > size_ - offset)
        return tga::truncated("output ends early");
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {tga::ErrorCode::verify_failed, "read error"};
        done += static_cast<std::size_t>(n);
    }
    return tga::no_error();
}

// An anonymous file gets a name through its /proc entry; where /proc is missing, the
// empty-path form (which needs a capability) is the last resort.
bool StagedOutput::linkAnonymous(const std::string& path) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    const int err = errno;
    if (err == ENOENT && ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    return fail(err);
}

bool StagedOutput::replace(const std::string& target, const struct stat& original) {
    // Only root (or the owner, for a group of theirs) may hand a file over; where that is
    // refused the new file stays ours, as any editor's save would leave it.
    if (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) {
        [[maybe_unused]] const int refused = ::fchown(fd_, original.st_uid, original.st_gid);
    }
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    if (::fchmod(fd_, original.st_mode & 07777) != 0)
        return fail(errno);
    // A replacement without the original's ACL, label or attributes would quietly change
    // who may read or write the file: it is not put in place then.
    if (const std::string lost = CopyExtendedAttributes(target, fd_); !lost.empty()) {
        error_ = lost + "; left as it is";
        return false;
    }
    if (::futimens(fd_, times) != 0 || ::fsync(fd_) != 0)
        return fail(errno);
    if (stopped()) {
        error_ = "interrupted";
        return false;
    }
    if (anonymous_) {
        // Named for the moment between link and rename only; should the process end in it
        // (a kill, a second Ctrl-C), the next run over the folder removes the name.
        for (int attempt = 0;; ++attempt) {
            tempPath_ = freshHiddenName(folder_);
            if (linkAnonymous(tempPath_))
                break;
            tempPath_.clear();
            if (error_ != "file already exists" || attempt == 100)
                return false;
        }
    }
    if (::rename(tempPath_.c_str(), target.c_str()) != 0)
        return fail(errno);
    tempPath_.clear();
    ::close(fd_);
    fd_ = -1;
    return true;
}

void StagedOutput::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

} // namespace tarnwick::batch
