#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace nconvert {
struct FolderHandle;
}

namespace tarnwick::common {

// The folder a save writes into, held open for the whole save. Every file is made, named
// and looked at relative to the folder itself, so neither a name inside it nor the folder's
// own path, renamed or replaced meanwhile, can ever lead somewhere else.
class TargetFolder {
public:
    // Raises ApplicationError naming the folder and the cause when it cannot be opened.
    explicit TargetFolder(const QString& path);
    ~TargetFolder();
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    const QString& path() const { return path_; }
    // For the converter's writer, which makes and names every copy in the folder by it.
    nconvert::FolderHandle handle() const;

    // False once the folder has been removed, or its path now names another folder: a
    // save must not go on into a folder the user can no longer see.
    bool stillThere() const;

    // Why the entry now at `name` must not be replaced, or nothing when the name is free or
    // holds an ordinary file the user may replace. A link is never followed. Read-only is
    // judged by the file's own write bit, so even an administrator's save leaves such a
    // file alone.
    QString refusalFor(const QString& name) const;
    // Whether anything, a link or a folder included, has `name` in the folder now.
    bool holds(const QString& name) const;

    // Waits until everything written so far into the folder's file system is on disk.
    // One call covers any number of files. Raises ApplicationError on failure. Where the
    // system grants no such call to the user, each copy is put on disk as it is named
    // instead (syncsEachCopy).
    void syncContents();
    bool syncsEachCopy() const { return syncsEachCopy_; }
    // Makes the folder's own entries (new names, renames) durable.
    void syncEntries();

private:
    QString path_;
    QByteArray nativePath_; // what the writer is given as the folder's path
    std::intptr_t handle_ = -1;
    bool nameOnly_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t identity_ = 0;
    bool syncsEachCopy_ = false;
};

} // namespace tarnwick::common
