#include "common/LeftoverRules.h"

#include <QCoreApplication>
#include <windows.h>

namespace tarnwick::common {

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

} // namespace tarnwick::common
