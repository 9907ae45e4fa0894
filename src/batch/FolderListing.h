#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::batch {

// One entry of a folder as the walk needs it: what it is, without following a link
// further than to learn what it points to.
struct FolderEntry {
    enum class Kind {
        File,       // a regular file
        Folder,     // a real folder
        FileLink,   // a link to a regular file
        FolderLink, // a link to a folder: never entered
        Other,      // a device, pipe, socket, or a link to one of them
        Broken,     // a link that leads nowhere, or an entry gone while it was read
    };
    std::string name;
    Kind kind = Kind::Other;
};

// A folder held open while the walk is below it, so a name it lists is looked up in that
// very folder even when a path to it is swapped for a link meanwhile.
class OpenFolder {
public:
    OpenFolder() = default;
    OpenFolder(OpenFolder&& other) noexcept
        : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    // A folder the user named: a link there is followed. `error` is the errno on failure
    // (ENOTDIR for anything but a folder).
    static OpenFolder named(const std::string& path, int& error);
    // The folder `name` in this one, never through a link: when `name` is no longer a
    // real folder, nothing is opened and `error` is 0.
    OpenFolder child(const std::string& name, int& error) const;

    bool isOpen() const { return handle_ != -1; }
    // The same folder reached twice, by any path, has the same identity.
    std::pair<std::uint64_t, std::uint64_t> identity() const;
    // The entries but "." and ".." that `keep` (given the name and whether it is a real
    // folder) wants, in no particular order; false with `error` set when the listing fails.
    bool entries(std::vector<FolderEntry>& out, int& error,
                 const std::function<bool(const char* name, bool folder)>& keep) const;
    // Removes `name` from this folder when it is an ordinary file of this user, never a
    // link, and `maker`, the process that wrote it, is gone (judged by the file's time).
    void removeLeftover(const char* name, long maker) const;

private:
    OpenFolder(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    std::intptr_t handle_ = -1; // a descriptor, or a Windows HANDLE
    // Windows: names inside are joined to it, which is safe only because the folder is held
    // without shared deletion and so cannot be renamed or removed while it is open.
    std::string path_;
};

// The identity of the folder at `path`, if it is one (a link there is followed).
bool FolderIdentity(const std::string& path, std::pair<std::uint64_t, std::uint64_t>& identity);

// What the thing at `path` is, a link there followed; ENOENT and the like in `error`.
FolderEntry::Kind KindOf(const std::string& path, int& error);

// Whether `path` is itself a link.
bool IsLink(const std::string& path);

// `path` with every link resolved; empty when it cannot be.
std::string RealPath(const std::string& path);

// Makes `path` and the folders above it where missing: 0, or why `path` is no folder after
// (ENOTDIR when something else has the name).
int MakeFolders(const std::string& path);

// The text of an errno value.
std::string ErrorText(int error);

} // namespace tarnwick::batch
