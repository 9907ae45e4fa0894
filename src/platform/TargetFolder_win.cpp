#include "common/SafeCopy.h"
#include "common/SystemText.h"
#include "common/TargetFolder.h"
#include "file_io.h"

#include <QDir>
#include <cerrno>
#include <windows.h>

namespace tarnwick::common {

namespace {
[[noreturn]] void FailFolder(const QString& path, const QString& cause) {
    throw SaveIntoError(path, cause);
}

HANDLE HandleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

QString WindowsText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString out = QString::fromWCharArray(text, static_cast<qsizetype>(n)).trimmed();
    LocalFree(text);
    return out;
}

// The folder's entry NAME, never following a link, as the system's attributes.
DWORD AttributesOf(const QString& folder, const QString& name) {
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(name));
    return GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()));
}
} // namespace

TargetFolder::TargetFolder(const QString& path)
    : path_(path), nativePath_(QDir::toNativeSeparators(path).toUtf8()) {
    // Shared for reading and writing but not for deletion: while the save holds it, nobody
    // can rename or remove the folder, so its path keeps naming it. The converter's writer
    // relies on that here, where it makes and names files by path.
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE folder =
        CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()),
                    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        FailFolder(path, WindowsText(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const DWORD error = GetLastError();
        CloseHandle(folder);
        FailFolder(path, error ? WindowsText(error) : SystemText(ENOTDIR));
    }
    handle_ = reinterpret_cast<std::intptr_t>(folder);
    device_ = info.dwVolumeSerialNumber;
    identity_ = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

TargetFolder::~TargetFolder() {
    CloseHandle(HandleOf(handle_));
}

nconvert::FolderHandle TargetFolder::handle() const {
    return {handle_, nativePath_.constData()};
}

// Held without shared deletion, the folder cannot go while the save runs; a folder the
// user removed before it began could not have been opened.
bool TargetFolder::stillThere() const {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(HandleOf(handle_), &info) != 0 &&
           info.dwVolumeSerialNumber == device_ &&
           ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) == identity_;
}

QString TargetFolder::refusalFor(const QString& name) const {
    const DWORD attributes = AttributesOf(path_, name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? QString()
                                                                              : WindowsText(error);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return QStringLiteral("a symbolic link is in its place");
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return SystemText(EISDIR);
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return QStringLiteral("something that is no ordinary file is in its place");
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return SystemText(EACCES);
    return QString();
}

bool TargetFolder::holds(const QString& name) const {
    return AttributesOf(path_, name) != INVALID_FILE_ATTRIBUTES;
}

// Flushing a whole volume is for administrators only (and wine refuses it to everyone),
// so each copy is flushed on its own before it takes its name.
void TargetFolder::syncContents() {
    syncsEachCopy_ = true;
}

// A folder's entries reach the disk with the volume's metadata; Windows has no call for a
// folder's own.
void TargetFolder::syncEntries() {}

} // namespace tarnwick::common
