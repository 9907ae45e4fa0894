#pragma once

#include <QString>
#include <sys/types.h>

// The folder a save writes into, held open for the whole save. Every file is made
// relative to the folder itself, so a name inside it can never lead somewhere else.
class TargetFolder {
public:
    // Raises ApplicationError naming the folder and the cause when it cannot be opened.
    explicit TargetFolder(const QString& path);
    ~TargetFolder();
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    const QString& path() const { return path_; }
    int handle() const { return fd_; }

    // False once the folder has been removed, or its path now names another folder: a
    // save must not go on into a folder the user can no longer see.
    bool stillThere() const;

    // Waits until everything written so far into the folder's file system is on disk.
    // One call covers any number of files. Raises ApplicationError on failure.
    void syncContents();
    // Makes the folder's own entries (new names, renames) durable.
    void syncEntries();

private:
    QString path_;
    int fd_ = -1;
    bool nameOnly_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// One copy on its way into a TargetFolder. The bytes go to a fresh temporary file in
// the folder; only commit() gives them their final name, in one rename. Until then,
// and whenever a step fails, the destination stays as it was, and a copy that is never
// committed leaves nothing behind.
class StagedCopy {
public:
    // Copies `source` into a new temporary file meant for `name` in `folder`. Every short
    // or failed write and a failed close raise ApplicationError naming the file and the
    // cause; so does a destination that must not be replaced (see commit).
    StagedCopy(TargetFolder& folder, const QString& source, const QString& name);
    ~StagedCopy();
    StagedCopy(StagedCopy&& other) noexcept;
    StagedCopy& operator=(StagedCopy&& other) noexcept;
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // The full path the copy is meant for, as the user will see it.
    QString destination() const;

    // Puts this one file's bytes on disk; for a copy saved on its own, or to find which
    // file a failed TargetFolder::syncContents was about.
    void sync();

    // Gives the copy its final name, replacing an older ordinary file. A symbolic link, a
    // folder, a read-only file or anything else that is no ordinary file at the name is
    // left alone and raises ApplicationError, like every failed rename.
    void commit();

private:
    void discard();

    TargetFolder* folder_;
    QString name_;
    QByteArray temporary_;
};

// A complete copy on its own: staged, on disk, renamed into place, the rename on disk.
// Raises ApplicationError naming the file and the cause; the destination then is as it
// was.
void CopyFileSafely(const QString& source, const QString& destination);
