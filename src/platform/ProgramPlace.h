#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick::platform {

// True unless the folder's file system refuses to run programs (mounted "noexec"); always
// on Windows, which has no such refusal.
bool FolderAllowsPrograms(const QString& folder);

// An executable copy of a program that lives only in memory (Linux): started by a name the
// system gives this process's open file, which stays valid for the child since it names
// this process's table, not the child's. Gone with this object.
class MemoryProgram {
public:
    MemoryProgram() = default;
    ~MemoryProgram() { release(); }
    MemoryProgram(const MemoryProgram&) = delete;
    MemoryProgram& operator=(const MemoryProgram&) = delete;

    // The name to start it by, or the empty text with `reason` set where the system has no
    // such files or the copy cannot be made or run.
    QString place(const QByteArray& image, QString& reason);
    bool placed() const { return file_ >= 0; }
    void release();

private:
    int file_ = -1;
};

} // namespace tarnwick::platform
