#include "filelist/FileAttributes.h"

#include <QDir>
#include <windows.h>

namespace tarnwick::filelist {

int FileAttributes(const QString& path) {
    if (path.isEmpty())
        return 0;
    // A drive root keeps its separator: "C:" alone names the drive's current folder.
    const QString native =
        QDir::toNativeSeparators(IsDriveRoot(path) ? path : WithoutTrailingSeparators(path));
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(native.utf16()));
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<int>(attributes);
}

} // namespace tarnwick::filelist
