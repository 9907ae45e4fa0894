#include "common/LeftoverRules.h"
#include "platform/FileChecks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <windows.h>

namespace tarnwick::common {

bool ProcessIsGone(qint64 pid, const QDateTime& lastWritten) {
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    DWORD code = 0;
    bool gone = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    // A process started after its leftover was last written got the id since.
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!gone && lastWritten.isValid() &&
        GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        // 100-nanosecond steps since 1601, counted from 1970 before they become milliseconds.
        const qint64 ticks =
            static_cast<qint64>((quint64{created.dwHighDateTime} << 32) | created.dwLowDateTime) -
            116'444'736'000'000'000;
        gone = QDateTime::fromMSecsSinceEpoch(ticks / 10'000) > lastWritten.addSecs(2);
    }
    CloseHandle(process);
    return gone;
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
    return platform::IsOrdinaryFileItself(path);
}

bool IsOwnPrivateFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && !info.isJunction();
}

} // namespace tarnwick::common
