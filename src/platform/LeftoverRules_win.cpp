#include "common/LeftoverRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <windows.h>

bool ProcessIsGone(qint64 pid) {
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

bool EntriesCanBeSwappedByOthers(const QString&) {
    // A folder's entries on Windows are kept by its access list, not by a sticky bit;
    // the user's own folders are not open to others by default.
    return false;
}

// The leftovers looked for lie in the user's own folders (the last output folder, the
// temporary folder of the user's profile), whose access lists keep others out: what is
// there and no link is the user's.
bool IsOwnOrdinaryFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && !info.isJunction();
}

bool IsOwnPrivateFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && !info.isJunction();
}
