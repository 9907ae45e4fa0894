#pragma once

#include "common/ApplicationError.h"
#include "common/TargetFolder.h"

#include <QString>
#include <memory>

namespace nconvert {
class AtomicOutput;
}

namespace tarnwick::common {

// A failed copy, with what it says about the copies after it: a save goes on after a
// failure of one file, but not after one that every later file in the folder would meet.
class SaveError : public common::ApplicationError {
public:
    enum class Reach {
        File,   // this file alone
        Folder, // nothing can be made in the folder: read-only, no permission, gone
        Full,   // no room left for this file; a smaller one may still fit
        Trash,  // the file at the name could not be moved to the trash to make way
    };
    SaveError(const QString& destination, const QString& cause, Reach reach);

    const QString& destination() const { return destination_; }
    const QString& cause() const { return cause_; }
    Reach reach() const { return reach_; }

private:
    QString destination_;
    QString cause_;
    Reach reach_;
};

// "Cannot save into FOLDER: CAUSE", the folder as its users write it: what a save says when
// the folder itself fails it.
ApplicationError SaveIntoError(const QString& folder, const QString& cause);

// One copy on its way into a TargetFolder, written by the converter's durable writer. The
// bytes go to a file in the folder that has no name (where the file system cannot, a
// fresh hidden temporary name, SaveTemporaryPrefix); only commit() gives them their final
// name. Until then, and whenever a step fails, the destination
// stays as it was, and a copy that is never committed leaves nothing behind, not even
// when the process is killed (the hidden name of the fallback excepted). Each copy holds
// a file open until it is committed or dropped.
class StagedCopy {
public:
    // Copies `source` into a new unnamed file meant for `name` in `folder`. Every short
    // or failed write and a failed close raise SaveError naming the file and the cause;
    // so does a destination that must not be replaced (see commit).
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

    // Gives the copy its final name. An older ordinary file at the name is moved to the
    // desktop's trash first, never destroyed; where no trash takes it, the copy is refused
    // (SaveError::Reach::Trash). A symbolic link, a folder, a read-only file or anything
    // else that is no ordinary file at the name is left alone and raises SaveError, like a
    // failed link or rename; so does anything that appears at the name meanwhile.
    void commit();

private:
    void discard();

    TargetFolder* folder_;
    QString name_;
    std::unique_ptr<nconvert::AtomicOutput> output_; // until it has its name
};

// A complete copy on its own: staged, on disk, put into place, the new name on disk.
// Raises SaveError naming the file and the cause; the destination then is as it was, or
// in the trash.
void CopyFileSafely(const QString& source, const QString& destination);

// The start of the hidden name a copy has while it is written where the file system has
// no files without a name: ".tarnwick-", this machine's tag, "-", the process id and "-".
QString SaveTemporaryPrefix(qint64 pid);

// Removes from `folder` the hidden temporaries of saves whose program was killed before
// it could: only ordinary files of this naming and this machine (never links), owned by
// the user who runs this program, whose process is gone; nothing from a folder where
// others could swap entries. Nothing is reported.
void RemoveStaleSaveTemporaries(const QString& folder);

} // namespace tarnwick::common
