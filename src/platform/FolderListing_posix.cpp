/*
 * Lists folders on POSIX through open descriptors. OpenFolder holds one folder's descriptor, opens
 * children relative to it without following links, lists its entries with their kinds, and removes
 * leftovers whose maker is gone. Lookups go through fstatat against the held descriptor, so names
 * resolve inside the folder that was opened. Free functions answer path-based questions: identity,
 * kind, link, real path, making folders and error text.
 */
#include "batch/FolderListing.h"
#include "common/LeftoverRules.h"

#include <QDateTime>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::batch {

namespace {

// Sockets, pipes, devices and links all fall to Other here, so callers must sort out links before
// calling it.
FolderEntry::Kind kindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return FolderEntry::Kind::File;
    if (S_ISDIR(mode))
        return FolderEntry::Kind::Folder;
    return FolderEntry::Kind::Other;
}

// Flag 0 follows the link to its target. A dangling or unreadable target gives Broken, and a link
// to anything but a file or folder gives Other.
FolderEntry::Kind linkKind(int folder, const char* name) {
    struct stat st {};
    if (::fstatat(folder, name, &st, 0) != 0)
        return FolderEntry::Kind::Broken;
    switch (kindOfMode(st.st_mode)) {
    case FolderEntry::Kind::File:
        return FolderEntry::Kind::FileLink;
    case FolderEntry::Kind::Folder:
        return FolderEntry::Kind::FolderLink;
    default:
        return FolderEntry::Kind::Other;
    }
}

// Trusts the listing's d_type where it is given, so most entries cost no system call; only links
// need a look at their target.
FolderEntry::Kind entryKind(int folder, const dirent& entry) {
    switch (entry.d_type) {
    case DT_REG:
        return FolderEntry::Kind::File;
    case DT_DIR:
        return FolderEntry::Kind::Folder;
    case DT_LNK:
        return linkKind(folder, entry.d_name);
    case DT_UNKNOWN:
        break;
    default:
        return FolderEntry::Kind::Other;
    }
    // Some file systems do not say in the listing; ask without following a link.
    struct stat st {};
    if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FolderEntry::Kind::Broken;
    if (S_ISLNK(st.st_mode))
        return linkKind(folder, entry.d_name);
    return kindOfMode(st.st_mode);
}

} // namespace

// Closes what this object held before taking the other's descriptor, and leaves the other at -1 so
// its destructor closes nothing.
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0)
            ::close(static_cast<int>(handle_));
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

OpenFolder OpenFolder::named(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    return OpenFolder(fd, std::string());
}

OpenFolder OpenFolder::child(const std::string& name, int& error) const {
    const int fd = ::openat(static_cast<int>(handle_), name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW makes a link at the name fail with ELOOP, while ENOTDIR or ENOENT mean a plain
    // file or an entry gone meanwhile. These three give no error, only an object holding -1, so
    // the walk passes over the name.
    error = fd < 0 && errno != ELOOP && errno != ENOTDIR && errno != ENOENT ? errno : 0;
    return OpenFolder(fd, std::string());
}

// Gives the device and inode, which tell the same folder reached by two paths; {0, 0} when the
// look fails.
std::pair<std::uint64_t, std::uint64_t> OpenFolder::identity() const {
    struct stat st {};
    if (::fstat(static_cast<int>(handle_), &st) != 0)
        return {0, 0};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool OpenFolder::entries(std::vector<FolderEntry>& out, int& error,
                         const std::function<bool(const char*, bool)>& keep) const {
    // The listing owns a copy of the descriptor, so this one stays usable for lookups. (A
    // fresh open of "." would need search permission where listing needs only read.)
    const int fd = static_cast<int>(handle_);
    const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listed < 0) {
        error = errno;
        return false;
    }
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        error = errno;
        ::close(listed);
        return false;
    }
    error = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only a changed errno tells the two
        // apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Only what the walk keeps is held and looked at further: a folder of many files
        // costs the memory and the lookups of those it takes.
        const bool folder = entry->d_type == DT_DIR;
        // A link is passed to keep as not a folder, so the walk is never asked to descend through
        // one.
        if (entry->d_type != DT_UNKNOWN && !keep(entry->d_name, folder))
            continue;
        const FolderEntry::Kind kind = entryKind(fd, *entry);
        if (entry->d_type == DT_UNKNOWN && !keep(entry->d_name, kind == FolderEntry::Kind::Folder))
            continue;
        out.push_back(FolderEntry{entry->d_name, kind});
    }
    ::closedir(dir);
    return error == 0;
}

void OpenFolder::removeLeftover(const char* name, long maker) const {
    const int fd = static_cast<int>(handle_);
    struct stat st {};
    // Does not follow a link, and acts only on a regular file owned by the effective user;
    // anything else at the name is left alone.
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return;
    // Milliseconds: 5 s and 750'000'000 ns give 5750.
    const qint64 written =
        static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    if (common::ProcessIsGone(maker, QDateTime::fromMSecsSinceEpoch(written)))
        ::unlinkat(fd, name, 0);
}

bool FolderIdentity(const std::string& path, std::pair<std::uint64_t, std::uint64_t>& identity) {
    struct stat st {};
    // stat follows links, so a link to a folder gives the folder's identity; on failure identity
    // is left unchanged.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

FolderEntry::Kind KindOf(const std::string& path, int& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errno;
        return FolderEntry::Kind::Broken;
    }
    error = 0;
    return kindOfMode(st.st_mode);
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// Makes missing folders parents first: for "a/b/c" with only "a" present, it recurses to "a",
// which returns 0, then makes "a/b" and "a/b/c".
int MakeFolders(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (const int error = MakeFolders(path.substr(0, slash)); error != 0)
            return error;
    }
    if (::mkdir(path.c_str(), 0777) == 0)
        return 0;
    // EEXIST with a folder now in place means another process made it meanwhile, which counts as
    // success.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : errno;
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

} // namespace tarnwick::batch
