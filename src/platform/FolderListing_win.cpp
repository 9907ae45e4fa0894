/*
 * Lists folders on Windows through handles and the find API, converting the walk's UTF-8 names to
 * and from UTF-16. OpenFolder keeps both a handle and the folder's path, because listing and child
 * opens work from joined paths while the handle pins the folder and gives its identity. Windows
 * error codes are mapped to errno values so the shared messages and checks work unchanged. Links
 * are told by reparse tags, and their targets are looked at only for entries the walk keeps.
 */
#include "batch/FolderListing.h"
#include "common/LeftoverRules.h"

#include <QDateTime>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <windows.h>

namespace tarnwick::batch {

// Paths are UTF-8, as the walk's bytes are elsewhere; the system takes them as UTF-16.
namespace {

// With length -1 the count includes the terminator, which pop_back then drops. A failed conversion
// gives an empty string.
std::wstring wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
    out.pop_back();
    return out;
}

// A count of 1 is the terminator alone, so both an empty text and a failure give an empty string.
std::string narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

// The C library's number for the same cause, which the walk's messages are written in.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

// Adds a backslash only when one is missing: ("C:\", "x") gives "C:\x", and ("C:\a", "x") gives
// "C:\a\x".
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + '\\' + name;
}

// Shared for reading and writing but not for deletion: the folder keeps its path while it
// is held. FOLLOW false opens a link itself, to tell it from what it points to.
HANDLE openEntry(const std::string& path, bool follow) {
    return CreateFileW(wide(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                       nullptr);
}

// Opens following links, with every share mode, and reads the facts through the handle.
// FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened at all. On failure error holds the
// errno-style cause.
bool facts(const std::string& path, BY_HANDLE_FILE_INFORMATION& info, int& error) {
    const HANDLE h = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = errnoOf(GetLastError());
        return false;
    }
    const bool got = GetFileInformationByHandle(h, &info) != 0;
    error = got ? 0 : errnoOf(GetLastError());
    CloseHandle(h);
    return got;
}

// There is no Broken here: anything that is not a device or folder counts as a file.
FolderEntry::Kind kindOfAttributes(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return FolderEntry::Kind::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderEntry::Kind::Folder
                                                   : FolderEntry::Kind::File;
}

// Goes through facts, which follows the link; an unreachable target gives Broken.
FolderEntry::Kind linkKind(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    int error = 0;
    if (!facts(path, info, error))
        return FolderEntry::Kind::Broken;
    switch (kindOfAttributes(info.dwFileAttributes)) {
    case FolderEntry::Kind::File:
        return FolderEntry::Kind::FileLink;
    case FolderEntry::Kind::Folder:
        return FolderEntry::Kind::FolderLink;
    default:
        return FolderEntry::Kind::Other;
    }
}

} // namespace

// Unlike the POSIX form, the path moves too, since child and entries need it.
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1)
            CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = std::exchange(other.handle_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Follows links and keeps the path with the handle. A target that is not a folder is closed and
// reported as ENOTDIR with a default OpenFolder.
OpenFolder OpenFolder::named(const std::string& path, int& error) {
    const HANDLE h = openEntry(path, true);
    if (h == INVALID_HANDLE_VALUE) {
        error = errnoOf(GetLastError());
        return OpenFolder();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        error = ENOTDIR;
        return OpenFolder();
    }
    error = 0;
    return OpenFolder(reinterpret_cast<std::intptr_t>(h), path);
}

OpenFolder OpenFolder::child(const std::string& name, int& error) const {
    const std::string path = joined(path_, name);
    const HANDLE h = openEntry(path, false);
    if (h == INVALID_HANDLE_VALUE) {
        const int code = errnoOf(GetLastError());
        // A missing name or a non-folder is no error: the walk just gets no folder to enter.
        error = code == ENOENT || code == ENOTDIR ? 0 : code;
        return OpenFolder();
    }
    // Looked at through the open handle: a link put at the name meanwhile is no folder.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(h);
        error = 0;
        return OpenFolder();
    }
    error = 0;
    return OpenFolder(reinterpret_cast<std::intptr_t>(h), path);
}

// Volume serial and the 64-bit file index joined from its two halves; {0, 0} if the look fails.
std::pair<std::uint64_t, std::uint64_t> OpenFolder::identity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), &info))
        return {0, 0};
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool OpenFolder::entries(std::vector<FolderEntry>& out, int& error,
                         const std::function<bool(const char*, bool)>& keep) const {
    // "*" matches every name. FindExInfoBasic skips short names and the large-fetch flag asks for
    // bigger batches per call.
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(wide(joined(path_, "*")).c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        error = errnoOf(GetLastError());
        return false;
    }
    error = 0;
    // In a do-while, continue jumps to the FindNextFileW condition, so skipping "." and ".." still
    // advances the search.
    do {
        if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0)
            continue;
        const std::string name = narrow(found.cFileName);
        const DWORD attributes = found.dwFileAttributes;
        // For a reparse point, dwReserved0 holds its tag. Only symbolic links and mount points
        // count as links; other tagged entries are sorted by their attributes.
        const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                          (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                           found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
        const bool folder = !link && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        // keep runs before linkKind, so a link the walk skips costs no open of its target.
        if (!keep(name.c_str(), folder))
            continue;
        out.push_back(
            FolderEntry{name, link ? linkKind(joined(path_, name)) : kindOfAttributes(attributes)});
    } while (FindNextFileW(search, &found));
    // FindNextFileW's failure leaves its cause here; ERROR_NO_MORE_FILES is the normal end and
    // keeps error at 0.
    const DWORD ended = GetLastError();
    FindClose(search);
    if (ended != ERROR_NO_MORE_FILES)
        error = errnoOf(ended);
    return error == 0;
}

// The user's own folders keep others out by their access lists: what is there, no link
// and no folder, is the user's.
void OpenFolder::removeLeftover(const char* name, long maker) const {
    const std::wstring path = wide(joined(path_, name));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // GetFileAttributesExW reports a link's own attributes, so any reparse point is skipped along
    // with folders and devices.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
        return;
    // 100-nanosecond steps since 1601, counted from 1970 before they become milliseconds.
    const qint64 ticks = static_cast<qint64>((quint64{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                             data.ftLastWriteTime.dwLowDateTime) -
                         116'444'736'000'000'000;
    // Dividing by 10'000 turns 100-nanosecond steps into milliseconds: 25'000'000 ticks give 2500.
    if (common::ProcessIsGone(maker, QDateTime::fromMSecsSinceEpoch(ticks / 10'000)))
        DeleteFileW(path.c_str());
}

bool FolderIdentity(const std::string& path, std::pair<std::uint64_t, std::uint64_t>& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    int error = 0;
    // Follows links, so a link to a folder gives the folder's identity; identity stays unchanged
    // on failure.
    if (!facts(path, info, error) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    identity = {info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return true;
}

FolderEntry::Kind KindOf(const std::string& path, int& error) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!facts(path, info, error))
        return FolderEntry::Kind::Broken;
    return kindOfAttributes(info.dwFileAttributes);
}

// Any reparse point counts here, unlike in entries, where only symbolic links and mount points do.
bool IsLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string RealPath(const std::string& path) {
    const HANDLE h = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::wstring real(MAX_PATH, L'\0');
    // If MAX_PATH is too small, the returned n is the size needed including the terminator, so one
    // retry at that size suffices.
    DWORD n = GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), 0);
    if (n >= real.size()) {
        real.resize(n);
        n = GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), 0);
    }
    CloseHandle(h);
    if (n == 0 || n >= real.size())
        return {};
    // n is now the length without the terminator. The prefix strip then turns \\?\UNC\server\share
    // into \\server\share and \\?\C:\x into C:\x.
    real.resize(n);
    // The system answers in its own long form; names given by users have no prefix.
    if (real.rfind(L"\\\\?\\UNC\\", 0) == 0)
        real = L"\\" + real.substr(7);
    else if (real.rfind(L"\\\\?\\", 0) == 0)
        real = real.substr(4);
    return narrow(real.c_str());
}

int MakeFolders(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    int error = 0;
    if (facts(path, info, error))
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
    // Either separator counts. For "C:\a\b" the last slash is at 4 and path[3] is 'a', so it
    // recurses to "C:\a", whose slash follows ':' and ends the recursion.
    const std::size_t slash = path.find_last_of("\\/");
    // A drive ("C:") or the root above it is never made.
    if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':') {
        if (const int above = MakeFolders(path.substr(0, slash)); above != 0)
            return above;
    }
    if (CreateDirectoryW(wide(path).c_str(), nullptr))
        return 0;
    const int code = errnoOf(GetLastError());
    // EEXIST with a folder now in place means another maker won the race, which counts as success.
    return code == EEXIST && facts(path, info, error) &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
               ? 0
               : code;
}

// Takes the errno-style codes that errnoOf produces.
std::string ErrorText(int error) {
    return std::strerror(error);
}

} // namespace tarnwick::batch
