/*
 * Keeps a descriptor of the folder a save writes into, with its device and inode, so stillThere
 * can tell whether the path still names that folder. handle() passes the descriptor and path on to
 * the converter's file layer. refusalFor and holds look up names relative to the descriptor
 * without following links, and the sync methods flush contents and entries, throwing SaveIntoError
 * on failure.
 */
#include "common/SafeCopy.h"
#include "common/SystemText.h"
#include "common/TargetFolder.h"
#include "file_io.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::common {

namespace {
[[noreturn]] void FailFolder(const QString& path, const QString& cause) {
    throw SaveIntoError(path, cause);
}
} // namespace

TargetFolder::TargetFolder(const QString& path)
    : path_(path), nativePath_(QFile::encodeName(path)) {
    // The open is retried while a signal interrupts it (EINTR), since that failure says nothing
    // about the folder.
    int fd;
    do
        fd = open(nativePath_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
#ifdef O_PATH
    // A folder one may write into but not list still takes copies: a handle that only
    // names it serves for making and renaming files, though not for syncing it.
    if (fd < 0 && errno == EACCES) {
        fd = open(nativePath_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // This is recorded so that syncEntries avoids fsync, which such a handle does not allow.
        nameOnly_ = fd >= 0;
    }
#endif
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        // errno is taken before close, which could change it.
        const int error = errno;
        if (fd >= 0)
            close(fd);
        FailFolder(path, SystemText(error));
    }
    handle_ = fd;
    device_ = static_cast<std::uint64_t>(info.st_dev);
    identity_ = static_cast<std::uint64_t>(info.st_ino);
}

TargetFolder::~TargetFolder() {
    close(static_cast<int>(handle_));
}

nconvert::FolderHandle TargetFolder::handle() const {
    return {handle_, nativePath_.constData()};
}

bool TargetFolder::stillThere() const {
    struct stat held {};
    struct stat named {};
    // A link count of zero means the folder was removed while it was held.
    if (fstat(static_cast<int>(handle_), &held) != 0 || held.st_nlink == 0)
        return false;
    if (stat(nativePath_.constData(), &named) != 0)
        return false;
    // Matching device and inode show that the path was not renamed away and replaced by another
    // folder.
    return static_cast<std::uint64_t>(named.st_dev) == device_ &&
           static_cast<std::uint64_t>(named.st_ino) == identity_;
}

QString TargetFolder::refusalFor(const QString& name) const {
    const int folder = static_cast<int>(handle_);
    const QByteArray native = QFile::encodeName(name);
    struct stat entry {};
    if (fstatat(folder, native.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? QString() : SystemText(errno);
    if (S_ISLNK(entry.st_mode))
        return QStringLiteral("a symbolic link is in its place");
    if (S_ISDIR(entry.st_mode))
        return SystemText(EISDIR);
    if (!S_ISREG(entry.st_mode))
        return QStringLiteral("something that is no ordinary file is in its place");
    // Both the owner's write bit and an access check made with the effective identity must allow
    // writing.
    if (!(entry.st_mode & S_IWUSR) ||
        faccessat(folder, native.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return SystemText(EACCES);
    return QString();
}

bool TargetFolder::holds(const QString& name) const {
    struct stat entry {};
    return fstatat(static_cast<int>(handle_), QFile::encodeName(name).constData(), &entry,
                   AT_SYMLINK_NOFOLLOW) == 0;
}

void TargetFolder::syncContents() {
    std::string error;
    if (!nconvert::sync_file_system(handle(), error))
        FailFolder(path_, QString::fromLocal8Bit(error));
}

void TargetFolder::syncEntries() {
    if (nameOnly_) {
        ::sync();
        return;
    }
    // EINVAL means the file system cannot sync a folder, which is not taken as a failure.
    if (fsync(static_cast<int>(handle_)) != 0 && errno != EINVAL)
        FailFolder(path_, SystemText(errno));
}

} // namespace tarnwick::common
