#include "common/SafeCopy.h"

#include "common/LeftoverRules.h"
#include "common/SystemText.h"
#include "common/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarnwick::common {

namespace {
[[noreturn]] void FailSaving(const QString& destination, const QString& cause,
                             SaveError::Reach reach = SaveError::Reach::File) {
    throw SaveError(destination, cause, reach);
}

// How far a failure to make or fill a new file in the folder reaches.
SaveError::Reach ReachOf(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return SaveError::Reach::Full;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
        return SaveError::Reach::Folder;
    default:
        return SaveError::Reach::File;
    }
}

// How far a failure to give a finished copy its name reaches: anything at the name is the
// file's own matter, the folder's refusal is every file's.
SaveError::Reach NamingReach(int error) {
    return error == EEXIST || error == ENOENT ? SaveError::Reach::File : ReachOf(error);
}

// Why an existing entry at the destination must not be replaced, or nothing when the
// name is free or holds an ordinary file the user may replace. Read-only is judged by
// the file's own write bit, so even an administrator's save leaves such a file alone.
QString RefusalFor(int folder, const QByteArray& name) {
    struct stat entry {};
    if (fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? QString() : SystemText(errno);
    if (S_ISLNK(entry.st_mode))
        return QStringLiteral("a symbolic link is in its place");
    if (S_ISDIR(entry.st_mode))
        return SystemText(EISDIR);
    if (!S_ISREG(entry.st_mode))
        return QStringLiteral("something that is no ordinary file is in its place");
    if (!(entry.st_mode & S_IWUSR) ||
        faccessat(folder, name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return SystemText(EACCES);
    return QString();
}

int OpenRetrying(int folder, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = openat(folder, name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Copies everything from `in` to `out`; returns 0, or the errno of the write that failed
// (a write that takes nothing counts as a full disk). Sets `readFailed` when the read was
// at fault.
int CopyAll(int in, int out, bool& readFailed) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            readFailed = true;
            return errno;
        }
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return errno;
            if (put == 0)
                return ENOSPC;
            done += put;
        }
    }
}
} // namespace

SaveError::SaveError(const QString& destination, const QString& cause, Reach reach)
    : ApplicationError(QStringLiteral("Cannot save \"%1\": %2").arg(destination, cause)),
      destination_(destination), cause_(cause), reach_(reach) {}

TargetFolder::TargetFolder(const QString& path) : path_(path) {
    const QByteArray native = QFile::encodeName(path);
    do
        fd_ = open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
#ifdef O_PATH
    // A folder one may write into but not list still takes copies: a handle that only
    // names it serves for making and renaming files, though not for syncing it.
    if (fd_ < 0 && errno == EACCES) {
        fd_ = open(native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        nameOnly_ = fd_ >= 0;
    }
#endif
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0)
        throw ApplicationError(
            QStringLiteral("Cannot save into \"%1\": %2").arg(path, SystemText(errno)));
    device_ = info.st_dev;
    inode_ = info.st_ino;
}

TargetFolder::~TargetFolder() {
    if (fd_ >= 0)
        close(fd_);
}

bool TargetFolder::stillThere() const {
    struct stat held {};
    struct stat named {};
    if (fstat(fd_, &held) != 0 || held.st_nlink == 0)
        return false;
    if (stat(QFile::encodeName(path_).constData(), &named) != 0)
        return false;
    return named.st_dev == device_ && named.st_ino == inode_;
}

void TargetFolder::syncContents() {
#ifdef Q_OS_LINUX
    if (nameOnly_) {
        ::sync();
        return;
    }
    // One pass for the whole file system instead of one wait per file: this is what makes
    // saving thousands of small files cheap. Linux reports a failed write-back here.
    if (syncfs(fd_) != 0)
        throw ApplicationError(
            QStringLiteral("Cannot save into \"%1\": %2").arg(path_, SystemText(errno)));
#else
    ::sync();
#endif
}

void TargetFolder::syncEntries() {
    if (nameOnly_) {
        ::sync();
        return;
    }
    if (fsync(fd_) != 0 && errno != EINVAL)
        throw ApplicationError(
            QStringLiteral("Cannot save into \"%1\": %2").arg(path_, SystemText(errno)));
}

StagedCopy::StagedCopy(TargetFolder& folder, const QString& source, const QString& name)
    : folder_(&folder), name_(name) {
    const QString destination = this->destination();
    const QByteArray nativeName = QFile::encodeName(name);
    if (const QString refusal = RefusalFor(folder.handle(), nativeName); !refusal.isEmpty())
        FailSaving(destination, refusal);

    int in;
    do
        in = open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    while (in < 0 && errno == EINTR);
    if (source.isEmpty() || in < 0)
        FailSaving(destination, QStringLiteral("cannot read \"%1\": %2")
                                    .arg(source, SystemText(source.isEmpty() ? ENOENT : errno)));

    int out = -1;
#ifdef O_TMPFILE
    // A file without a name cannot be left behind by a kill; it gets its name through
    // /proc/self/fd, so without /proc it never could.
    if (::access("/proc/self/fd", X_OK) == 0) {
        out = OpenRetrying(folder.handle(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (out < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            const int error = errno;
            close(in);
            FailSaving(destination, SystemText(error), ReachOf(error));
        }
    }
#endif
    // Where the file system has no unnamed files: a new name (O_EXCL), so nothing planted
    // under it, a link included, is ever opened; it is hidden and carries no image
    // extension, so a leftover is never taken for a saved copy.
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        temporary_ = QFile::encodeName(SaveTemporaryPrefix(QCoreApplication::applicationPid())) +
                     QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
                     QByteArrayLiteral(".part");
        out = OpenRetrying(folder.handle(), temporary_.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int error = errno;
        temporary_.clear();
        close(in);
        FailSaving(destination, SystemText(error), ReachOf(error));
    }

    bool readFailed = false;
    int error = CopyAll(in, out, readFailed);
    close(in);
    if (!temporary_.isEmpty()) {
        if (close(out) != 0 && error == 0)
            error = errno;
    } else {
        file_ = out;
    }
    if (error != 0) {
        discard();
        if (readFailed)
            FailSaving(destination,
                       QStringLiteral("cannot read \"%1\": %2").arg(source, SystemText(error)));
        FailSaving(destination, SystemText(error),
                   ReachOf(error) == SaveError::Reach::Full ? SaveError::Reach::Full
                                                            : SaveError::Reach::File);
    }
}

StagedCopy::StagedCopy(StagedCopy&& other) noexcept
    : folder_(other.folder_), name_(std::move(other.name_)), file_(std::exchange(other.file_, -1)),
      temporary_(std::exchange(other.temporary_, QByteArray())) {}

StagedCopy& StagedCopy::operator=(StagedCopy&& other) noexcept {
    if (this != &other) {
        discard();
        folder_ = other.folder_;
        name_ = std::move(other.name_);
        file_ = std::exchange(other.file_, -1);
        temporary_ = std::exchange(other.temporary_, QByteArray());
    }
    return *this;
}

StagedCopy::~StagedCopy() {
    discard();
}

void StagedCopy::discard() {
    if (file_ >= 0)
        close(file_);
    file_ = -1;
    if (!temporary_.isEmpty())
        unlinkat(folder_->handle(), temporary_.constData(), 0);
    temporary_.clear();
}

QString StagedCopy::destination() const {
    return QDir(folder_->path()).filePath(name_);
}

void StagedCopy::sync() {
    if (file_ >= 0) {
        if (fsync(file_) != 0)
            FailSaving(destination(), SystemText(errno));
        return;
    }
    const int fd =
        OpenRetrying(folder_->handle(), temporary_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        FailSaving(destination(), SystemText(errno));
    const int result = fsync(fd);
    const int error = errno;
    close(fd);
    if (result != 0)
        FailSaving(destination(), SystemText(error));
}

void StagedCopy::commit() {
    const QByteArray nativeName = QFile::encodeName(name_);
    // Looked at again: something may have appeared at the name since the copy began.
    if (const QString refusal = RefusalFor(folder_->handle(), nativeName); !refusal.isEmpty())
        FailSaving(destination(), refusal);
    struct stat entry {};
    if (fstatat(folder_->handle(), nativeName.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        // The user's own file of that name, or an older copy: replaced without a question,
        // but kept where the user can get it back.
        if (const QString why = MoveToTrash(destination()); !why.isEmpty())
            FailSaving(
                destination(),
                QStringLiteral("the file already there cannot be moved to the trash: %1").arg(why),
                SaveError::Reach::Trash);
    }
    // Neither way of naming replaces: whatever took the name after the trash did is kept.
    if (file_ >= 0) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", file_);
        if (linkat(AT_FDCWD, self, folder_->handle(), nativeName.constData(), AT_SYMLINK_FOLLOW) !=
            0)
            FailSaving(destination(), SystemText(errno), NamingReach(errno));
        const int closed = close(file_);
        file_ = -1;
        if (closed != 0) {
            const int error = errno;
            unlinkat(folder_->handle(), nativeName.constData(), 0);
            FailSaving(destination(), SystemText(error));
        }
        return;
    }
#ifdef RENAME_NOREPLACE
    int renamed = renameat2(folder_->handle(), temporary_.constData(), folder_->handle(),
                            nativeName.constData(), RENAME_NOREPLACE);
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS))
#else
    int renamed = -1;
#endif
        renamed = renameat(folder_->handle(), temporary_.constData(), folder_->handle(),
                           nativeName.constData());
    if (renamed != 0)
        FailSaving(destination(), SystemText(errno), NamingReach(errno));
    temporary_.clear();
}

void CopyFileSafely(const QString& source, const QString& destination) {
    const QFileInfo target(destination);
    const QString name = target.fileName();
    if (name.isEmpty())
        FailSaving(destination, SystemText(EISDIR));
    TargetFolder folder(target.path());
    StagedCopy copy(folder, source, name);
    copy.sync();
    copy.commit();
    folder.syncEntries();
}

QString SaveTemporaryPrefix(qint64 pid) {
    return QStringLiteral(".tarnwick-%1-%2-").arg(MachineTag()).arg(pid);
}

void RemoveStaleSaveTemporaries(const QString& folder) {
    if (folder.isEmpty() || EntriesCanBeSwappedByOthers(folder))
        return;
    const QRegularExpression ours(
        QStringLiteral("^\\.tarnwick-%1-([0-9]{1,10})-[a-z0-9]{1,13}\\.part$").arg(MachineTag()));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info {};
        if (lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid())
            continue;
        if (ProcessIsGone(match.captured(1).toLongLong()))
            unlink(path.constData());
    }
}

} // namespace tarnwick::common
