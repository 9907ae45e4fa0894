#include "file_io.h"
#include "pending_temporaries.h"

#include <aclapi.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <windows.h>

namespace nconvert {
namespace {

// Distinguishes the temporary names of outputs created at once by several threads.
std::atomic<unsigned> temp_counter{0};

HANDLE handle_of(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

std::intptr_t value_of(HANDLE h) {
    return reinterpret_cast<std::intptr_t>(h);
}

// The same words the C library gives for the same causes on other systems, so a failure line
// reads alike wherever the converter runs; the system's own text for the rest.
std::string describe_error(DWORD err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "Permission denied";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "File exists";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_WRITE_PROTECT:
        return "Read-only file system";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "Cannot allocate memory";
    case ERROR_FILENAME_EXCED_RANGE:
        return "File name too long";
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
        return "Invalid argument";
    default:
        break;
    }
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (n > 0 && text) {
        const int len = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0,
                                              nullptr, nullptr);
        out.resize(static_cast<std::size_t>(len > 0 ? len : 0));
        if (len > 0)
            ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), len, nullptr,
                                  nullptr);
        while (!out.empty() &&
               (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
            out.pop_back();
    }
    if (text)
        ::LocalFree(text);
    if (out.empty())
        out = "system error " + std::to_string(err);
    return out;
}

FailureKind kind_of(DWORD err) {
    switch (err) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return FailureKind::exists;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return FailureKind::missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return FailureKind::refused;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FailureKind::no_room;
    default:
        return FailureKind::other;
    }
}

// FILETIME counts 100-nanosecond steps since 1601; FileFacts counts nanoseconds since 1970,
// which in 100-nanosecond steps since 1601 would not fit.
constexpr std::int64_t ticks_1601_to_1970 = 116'444'736'000'000'000;

std::int64_t nanoseconds(const FILETIME& t) {
    const std::uint64_t ticks = (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
    return (static_cast<std::int64_t>(ticks) - ticks_1601_to_1970) * 100;
}

FILETIME filetime_of(std::int64_t ns) {
    const auto ticks = static_cast<std::uint64_t>(ns / 100 + ticks_1601_to_1970);
    FILETIME t{};
    t.dwLowDateTime = static_cast<DWORD>(ticks);
    t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return t;
}

std::vector<wchar_t> widen(const char* utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::vector<wchar_t> out(static_cast<std::size_t>(n));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out.data(), n);
    return out;
}

std::string narrow(const wchar_t* wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

bool starts_with(const std::vector<wchar_t>& text, const wchar_t* prefix) {
    const std::size_t n = std::wcslen(prefix);
    return text.size() > n && std::wmemcmp(text.data(), prefix, n) == 0;
}

// The name as the system takes it without the 260-character limit: absolute, "." and ".."
// resolved, in the "\\?\" form (a path already in that form is used as it is). Empty with
// `err` set when the name cannot be one.
std::vector<wchar_t> system_path(const char* utf8, DWORD& err) {
    const std::vector<wchar_t> given = widen(utf8);
    if (given.size() <= 1) {
        err = given.empty() ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND;
        return {};
    }
    if (starts_with(given, L"\\\\?\\"))
        return given;
    const DWORD need = ::GetFullPathNameW(given.data(), 0, nullptr, nullptr);
    if (need == 0) {
        err = ::GetLastError();
        return {};
    }
    std::vector<wchar_t> full(need);
    const DWORD got = ::GetFullPathNameW(given.data(), need, full.data(), nullptr);
    if (got == 0 || got >= need) {
        err = got == 0 ? ::GetLastError() : ERROR_INVALID_NAME;
        return {};
    }
    full.resize(got + 1);
    std::vector<wchar_t> out;
    if (starts_with(full, L"\\\\.\\"))
        return full; // a device: no other form names it
    if (starts_with(full, L"\\\\")) {
        const wchar_t unc[] = L"\\\\?\\UNC";
        out.assign(unc, unc + std::wcslen(unc));
        out.insert(out.end(), full.begin() + 1, full.end());
    } else {
        const wchar_t local[] = L"\\\\?\\";
        out.assign(local, local + std::wcslen(local));
        out.insert(out.end(), full.begin(), full.end());
    }
    return out;
}

// Positioned transfers: the offset travels with each call, so a read-back of the output never
// moves where the next write goes, and threads never share a file position.
OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

tga::Error read_fully(HANDLE h, std::uint64_t offset, std::span<std::uint8_t> out,
                      tga::ErrorCode on_failure) {
    std::size_t done = 0;
    while (done < out.size()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
        OVERLAPPED o = at(offset + done);
        DWORD n = 0;
        if (!::ReadFile(h, out.data() + done, want, &n, &o)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                return tga::truncated("file ends early");
            return {on_failure, "read error"};
        }
        if (n == 0)
            return tga::truncated("file ends early");
        done += n;
    }
    return tga::no_error();
}

// FileDispositionInfoEx (Windows 10 1709), which the headers name only for programs that
// require that version; older systems refuse it and get the plain disposition below.
constexpr auto disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// Whether the file goes when its last handle closes. Cleared just before the rename: from
// then on the name stays, which is what the rename is for.
bool set_delete_on_close(HANDLE h, bool on) {
    FILE_DISPOSITION_INFO_EX ex{};
    ex.Flags = FILE_DISPOSITION_FLAG_ON_CLOSE | (on ? FILE_DISPOSITION_FLAG_DELETE : 0);
    if (::SetFileInformationByHandle(h, disposition_info_ex, &ex, sizeof ex))
        return true;
    // Systems before Windows 10 1709 know only the disposition itself.
    FILE_DISPOSITION_INFO plain{};
    plain.DeleteFile = on ? TRUE : FALSE;
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &plain, sizeof plain) != 0;
}

BOOL WINAPI remove_temporaries_on_console_event(DWORD) {
    pending_temporaries::remove_all();
    return FALSE; // the default handler then ends the process
}

} // namespace

InputFile::~InputFile() {
    close();
}

void InputFile::close() {
    if (file_ != -1)
        ::CloseHandle(handle_of(file_));
    file_ = -1;
}

bool InputFile::open(const char* path) {
    DWORD err = 0;
    const std::vector<wchar_t> name = system_path(path, err);
    if (name.empty()) {
        error_ = describe_error(err);
        return false;
    }
    // Looked at before opening, as elsewhere: a folder is not an input.
    const DWORD attributes = ::GetFileAttributesW(name.data());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error_ = describe_error(::GetLastError());
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error_ = "not a regular file";
        return false;
    }
    const HANDLE h = ::CreateFileW(name.data(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = describe_error(::GetLastError());
        return false;
    }
    file_ = value_of(h);
    // A pipe or a device named like a file reads otherwise than a file on disk.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error_ = "not a regular file";
        return false;
    }
    size_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return true;
}

tga::Error InputFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > size_ || out.size() > size_ - offset)
        return tga::truncated("file ends early");
    const tga::Error e = read_fully(handle_of(file_), offset, out, tga::ErrorCode::read_failed);
    if (e.code == tga::ErrorCode::read_failed)
        error_ = describe_error(::GetLastError());
    return e;
}

AtomicOutput::~AtomicOutput() {
    discard();
}

void AtomicOutput::name_temporaries(std::string prefix, std::string suffix) {
    temp_prefix_ = std::move(prefix);
    temp_suffix_ = std::move(suffix);
}

bool AtomicOutput::fail(int system_error) {
    const auto err = static_cast<DWORD>(system_error);
    failure_ = kind_of(err);
    error_ = failure_ == FailureKind::exists ? "file already exists" : describe_error(err);
    return false;
}

bool AtomicOutput::create(const char* final_path, Naming) {
    final_path_ = final_path;
    DWORD err = 0;
    std::vector<wchar_t> final_name = system_path(final_path, err);
    if (final_name.empty())
        return fail(static_cast<int>(err));
    std::wstring folder(final_name.data());
    const auto slash = folder.find_last_of(L'\\');
    folder.resize(slash == std::wstring::npos ? 0 : slash);
    return create_named(narrow(folder.c_str()));
}

// By the folder's path joined with NAME: no call here makes a file relative to an open
// folder. That is safe only because the owner of FOLDER holds it open without sharing
// deletion, so the folder cannot be renamed or removed, nor its path taken by anything
// else, until this output is committed or discarded.
bool AtomicOutput::create_in(FolderHandle folder, const char* name, Naming naming) {
    std::string path = folder.path;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    return create(path.c_str(), naming);
}

std::string AtomicOutput::next_temporary_name() const {
    const std::string prefix = temp_prefix_.empty()
                                   ? ".nconvert-" + std::to_string(::GetCurrentProcessId()) + "-"
                                   : temp_prefix_;
    return prefix + std::to_string(temp_counter.fetch_add(1)) + temp_suffix_;
}

bool AtomicOutput::create_named(const std::string& folder) {
    const std::vector<wchar_t> wide_folder = widen(folder.c_str());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string own = next_temporary_name();
        own.insert(own.begin(), '\\');
        const std::vector<wchar_t> name = widen(own.c_str());
        if (wide_folder.empty() || name.empty()) {
            failure_ = FailureKind::other;
            error_ = "Invalid argument";
            return false;
        }
        wide_temp_path_.assign(wide_folder.begin(), wide_folder.end() - 1);
        wide_temp_path_.insert(wide_temp_path_.end(), name.begin(), name.end());
        temp_path_ = narrow(wide_temp_path_.data());
        // Remembered before it exists, so a console event can never find it on disk unknown.
        pending_slot_ = pending_temporaries::remember(wide_temp_path_.data());
        if (pending_slot_ < 0) {
            temp_path_.clear();
            wide_temp_path_.clear();
            failure_ = FailureKind::other;
            error_ = "cannot keep track of another temporary file";
            return false;
        }
        // Deleted when its last handle closes, set at creation: a process ended by any means,
        // TerminateProcess included, leaves no file behind. Sharing deletion lets the rename
        // by name work while the file is open. WRITE_DAC: a replacement takes its target's
        // access rules.
        const HANDLE h =
            ::CreateFileW(wide_temp_path_.data(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC,
                          FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file_ = value_of(h);
            return true;
        }
        const DWORD e = ::GetLastError();
        forget_temporary();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS)
            return fail(static_cast<int>(e));
    }
    failure_ = FailureKind::other;
    error_ = "no free temporary name";
    return false;
}

tga::Error AtomicOutput::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        OVERLAPPED o = at(size_);
        DWORD n = 0;
        if (!::WriteFile(handle_of(file_), bytes.data(), want, &n, &o) || n == 0) {
            const DWORD e = ::GetLastError();
            fail(static_cast<int>(n == 0 && e == 0 ? ERROR_WRITE_FAULT : e));
            return {tga::ErrorCode::write_failed, "write error"};
        }
        size_ += n;
        bytes = bytes.subspan(n);
    }
    return tga::no_error();
}

tga::Error AtomicOutput::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > size_ || out.size() > size_ - offset)
        return tga::truncated("output ends early");
    const tga::Error e = read_fully(handle_of(file_), offset, out, tga::ErrorCode::verify_failed);
    if (e.code == tga::ErrorCode::verify_failed)
        fail(static_cast<int>(::GetLastError()));
    return e;
}

bool AtomicOutput::sync() {
    if (!::FlushFileBuffers(handle_of(file_)))
        return fail(static_cast<int>(::GetLastError()));
    return true;
}

bool AtomicOutput::commit() {
    return commit_named();
}

bool AtomicOutput::commit_named() {
    const HANDLE h = handle_of(file_);
    if (!set_delete_on_close(h, false)) {
        fail(static_cast<int>(::GetLastError()));
        discard();
        return false;
    }
    DWORD err = 0;
    const std::vector<wchar_t> final_name = system_path(final_path_.c_str(), err);
    // Without MOVEFILE_REPLACE_EXISTING the move fails if OUTPUT appeared meanwhile.
    if (final_name.empty() || !::MoveFileExW(wide_temp_path_.data(), final_name.data(), 0)) {
        if (!final_name.empty())
            err = ::GetLastError();
        fail(static_cast<int>(err));
        set_delete_on_close(h, true);
        discard();
        return false;
    }
    ::CloseHandle(h);
    file_ = -1;
    forget_temporary();
    return true;
}

namespace {

// The target's own access rules go to its replacement, which would otherwise take its
// folder's; an explicit (protected) list stays explicit.
DWORD copy_access_rules(const wchar_t* from, HANDLE to) {
    PACL rules = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD err = ::GetNamedSecurityInfoW(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, &rules, nullptr, &descriptor);
    if (err != ERROR_SUCCESS)
        return err;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION which =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    err = ::SetSecurityInfo(to, SE_FILE_OBJECT, which, nullptr, nullptr, rules, nullptr);
    ::LocalFree(descriptor);
    return err;
}

} // namespace

bool AtomicOutput::replace(const FileFacts& original) {
    if (replace_in_place(original))
        return true;
    discard();
    return false;
}

bool AtomicOutput::replace_in_place(const FileFacts& original) {
    const HANDLE h = handle_of(file_);
    DWORD err = 0;
    const std::vector<wchar_t> final_name = system_path(final_path_.c_str(), err);
    if (final_name.empty())
        return fail(static_cast<int>(err));
    const DWORD attributes = ::GetFileAttributesW(final_name.data());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return fail(static_cast<int>(::GetLastError()));
    if (const DWORD e = copy_access_rules(final_name.data(), h); e != ERROR_SUCCESS)
        return fail(static_cast<int>(e));
    // The target's times as they were read, and its attributes (hidden, archive...) but not
    // read-only, which would refuse the rename; a read-only target refuses it anyway.
    FILE_BASIC_INFO basic{};
    const FILETIME accessed = filetime_of(original.accessed_ns);
    const FILETIME modified = filetime_of(original.modified_ns);
    basic.LastAccessTime.LowPart = accessed.dwLowDateTime;
    basic.LastAccessTime.HighPart = static_cast<LONG>(accessed.dwHighDateTime);
    basic.LastWriteTime.LowPart = modified.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(modified.dwHighDateTime);
    basic.FileAttributes =
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
        FILE_ATTRIBUTE_TEMPORARY;
    if (!::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) ||
        !::FlushFileBuffers(h))
        return fail(static_cast<int>(::GetLastError()));
    // The open temporary keeps its delete mark to the end: a second name for the same file
    // takes the target's place, and closing then removes only the temporary's own name. The
    // second name exists, should the process be killed, only from here to the rename.
    std::wstring folder(wide_temp_path_.data());
    folder.resize(folder.find_last_of(L'\\') + 1);
    const std::vector<wchar_t> own = widen(next_temporary_name().c_str());
    std::vector<wchar_t> link(folder.begin(), folder.end());
    link.insert(link.end(), own.begin(), own.end());
    const int link_slot = pending_temporaries::remember(link.data());
    if (link_slot < 0) {
        failure_ = FailureKind::other;
        error_ = "cannot keep track of another temporary file";
        return false;
    }
    if (!::CreateHardLinkW(link.data(), wide_temp_path_.data(), nullptr)) {
        pending_temporaries::forget(link_slot);
        return fail(static_cast<int>(::GetLastError()));
    }
    if (!::MoveFileExW(link.data(), final_name.data(), MOVEFILE_REPLACE_EXISTING)) {
        fail(static_cast<int>(::GetLastError()));
        ::DeleteFileW(link.data());
        pending_temporaries::forget(link_slot);
        return false;
    }
    pending_temporaries::forget(link_slot);
    ::CloseHandle(h);
    file_ = -1;
    forget_temporary();
    return true;
}

void AtomicOutput::discard() {
    if (file_ != -1) {
        // Still marked for deletion: closing removes the temporary.
        ::CloseHandle(handle_of(file_));
        file_ = -1;
    }
    if (!wide_temp_path_.empty()) {
        ::DeleteFileW(wide_temp_path_.data()); // in case the mark could not be kept
        forget_temporary();
    }
}

void AtomicOutput::forget_temporary() {
    pending_temporaries::forget(pending_slot_);
    pending_slot_ = -1;
    temp_path_.clear();
    wide_temp_path_.clear();
}

void pending_temporaries::remove_file_now(const wchar_t* path) noexcept {
    ::DeleteFileW(path);
}

void remove_pending_temporaries() noexcept {
    pending_temporaries::remove_all();
}

void install_temporary_cleanup_handlers() {
    ::SetConsoleCtrlHandler(remove_temporaries_on_console_event, TRUE);
}

void ignore_file_size_signal() {}

bool file_facts(const char* path, FileFacts& out, std::string& error) {
    DWORD err = 0;
    const std::vector<wchar_t> name = system_path(path, err);
    if (name.empty()) {
        error = describe_error(err);
        return false;
    }
    // Attributes only: no read access is needed, and nothing blocks others meanwhile.
    const HANDLE h = ::CreateFileW(name.data(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = describe_error(::GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool got = ::GetFileInformationByHandle(h, &info) != 0;
    const DWORD e = ::GetLastError();
    ::CloseHandle(h);
    if (!got) {
        error = describe_error(e);
        return false;
    }
    out = FileFacts{};
    out.device = info.dwVolumeSerialNumber;
    out.identity = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    out.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    out.accessed_ns = nanoseconds(info.ftLastAccessTime);
    out.modified_ns = nanoseconds(info.ftLastWriteTime);
    return true;
}

bool name_taken(const char* path) {
    DWORD err = 0;
    const std::vector<wchar_t> name = system_path(path, err);
    return !name.empty() && ::GetFileAttributesW(name.data()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace nconvert
