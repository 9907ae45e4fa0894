/*
 * Turns PATH arguments and listed paths into FoundInput events. InputWalk::take opens a named
 * folder and hands it to TreeWalk; anything else is reported as a file or with the reason it
 * cannot be used. TreeWalk visits each real folder once, by identity. It keeps only wanted
 * entries, takes the files in name order and then descends into the sub-folders in name order,
 * checking stopped() between entries. A single TreeWalk serves every argument, so its set of
 * visited folders spans the whole run.
 */
#include "batch/InputWalk.h"

#include "batch/FolderListing.h"
#include "batch/LeftoverTemporaries.h"
#include "batch/SystemText.h"
#include "common/NameRules.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tarnwick::common;

namespace tarnwick::batch {

namespace {

// Compares from the end with ASCII-only case folding. A name no longer than the extension, such as
// ".tga" alone, fails the size check.
bool endsWithExtension(const std::string& name, const std::string& dotExtension) {
    if (name.size() <= dotExtension.size())
        return false;
    return std::equal(dotExtension.rbegin(), dotExtension.rend(), name.rbegin(),
                      [](char a, char b) {
                          const auto lower = [](char c) {
                              return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                          };
                          return lower(a) == lower(b);
                      });
}

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The walk of folders itself; InputWalk hands it the folders to start from.
class TreeWalk {
public:
    TreeWalk(const QString& extension, std::optional<FolderId> skipped,
             const InputWalkEvents& events)
        : dotExtension_("." + extension.toUtf8().toStdString()), skipped_(skipped),
          events_(events) {}

    void walk(OpenFolder& folder, const std::string& path) {
        // The path is kept ending in "/" so names can be appended directly, and an argument that
        // already ends in "/" is not doubled. Calling back() needs a non-empty path.
        visit(folder, path.back() == '/' ? path : path + '/', std::string());
    }

private:
    bool wanted(const char* name, bool folder) const {
        if (name[0] == '.')
            return false;
        return folder || (!IsLockOrBackupName(name) && endsWithExtension(name, dotExtension_));
    }

    void visit(OpenFolder& folder, const std::string& path, const std::string& relative) {
        const FolderId id = folder.identity();
        // A repeat of the skipped folder or of a folder already walked returns at once: insert's
        // second is false for an identity already in the set.
        if (id == skipped_ || !visited_.insert(id).second)
            return;
        std::vector<FolderEntry> entries;
        int error = 0;
        if (!folder.entries(entries, error, [&](const char* name, bool isFolder) {
                // The callback sees every name before it is filtered, so hidden temporaries are
                // reported even though wanted() then leaves them out.
                if (name[0] == '.' && events_.temporary && !isFolder && LooksLikeTemporary(name))
                    events_.temporary(folder, name);
                return wanted(name, isFolder);
            })) {
            // The trailing slash is dropped for the report, except for "/" itself, whose size is
            // 1.
            events_.unusable(bytes(path.size() > 1 ? path.substr(0, path.size() - 1) : path),
                             FromSystemBytes(ErrorText(error)));
            return;
        }
        // Sorting gives name order, and isEarlierResult's binary search over these entries depends
        // on it.
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        std::vector<std::string> folders;
        for (const FolderEntry& entry : entries) {
            if (events_.stopped())
                return;
            // Real folders wait until every file here has been taken; links to folders are dropped
            // without a report.
            if (entry.kind == FolderEntry::Kind::Folder)
                folders.push_back(entry.name);
            else if (entry.kind != FolderEntry::Kind::FolderLink &&
                     !isEarlierResult(entry, entries))
                take(entry, path, relative);
        }
        // The listing is released before descending, so the recursion keeps only the folder names
        // collected above.
        entries = {};
        for (const std::string& name : folders) {
            if (events_.stopped())
                return;
            OpenFolder child = folder.child(name, error);
            // A closed child with error 0 means the name stopped being a real folder after it was
            // listed, and it is skipped without a report.
            if (child.isOpen())
                visit(child, path + name + '/', relative + name + '/');
            else if (error != 0)
                events_.unusable(bytes(path + name), FromSystemBytes(ErrorText(error)));
        }
    }

    void take(const FolderEntry& entry, const std::string& path, const std::string& relative) {
        switch (entry.kind) {
        case FolderEntry::Kind::File:
        case FolderEntry::Kind::FileLink:
            events_.found(FoundInput{bytes(path + entry.name), bytes(relative), false});
            return;
        case FolderEntry::Kind::Broken:
            events_.unusable(bytes(path + entry.name),
                             QStringLiteral("a link that leads nowhere, or gone while listed"));
            return;
        default:
            events_.unusable(bytes(path + entry.name), QStringLiteral("not a regular file"));
            return;
        }
    }

    // NAME-reduced.EXT with NAME.EXT beside it: what this program wrote there before.
    static bool isEarlierResult(const FolderEntry& entry, const std::vector<FolderEntry>& all) {
        // The mark plus "." must end just before the last extension. Cutting the mark out turns
        // NAME, mark, ".tga" into NAME".tga", which is then looked up among this folder's sorted
        // entries; an entry of any kind with that name counts.
        static const std::string kMark = std::string(kReducedMark) + '.';
        const std::size_t dot = entry.name.rfind('.');
        // dot + 1 < kMark.size() means the part before the extension is too short to hold the
        // mark.
        if (dot == std::string::npos || dot + 1 < kMark.size() ||
            entry.name.compare(dot + 1 - kMark.size(), kMark.size(), kMark) != 0)
            return false;
        const std::string input =
            entry.name.substr(0, dot + 1 - kMark.size()) + entry.name.substr(dot);
        const auto at = std::lower_bound(
            all.begin(), all.end(), input,
            [](const FolderEntry& e, const std::string& name) { return e.name < name; });
        return at != all.end() && at->name == input;
    }

    std::string dotExtension_;
    std::optional<FolderId> skipped_;
    const InputWalkEvents& events_;
    std::set<FolderId> visited_;
};

InputWalk::InputWalk(const QString& extension, std::optional<FolderId> skippedFolder,
                     const InputWalkEvents& events)
    : events_(events), walk_(std::make_unique<TreeWalk>(extension, skippedFolder, events)) {}

InputWalk::~InputWalk() = default;

void InputWalk::take(const QByteArray& path) {
    const std::string name = path.toStdString();
    int error = 0;
    // Opening first means a folder, or a link to one, is walked; anything else falls through to
    // KindOf to learn what it is.
    OpenFolder folder = OpenFolder::named(name, error);
    if (folder.isOpen()) {
        events_.boundary();
        walk_->walk(folder, name);
        events_.boundary();
        return;
    }
    int kindError = 0;
    const FolderEntry::Kind kind = KindOf(name, kindError);
    // A named file is taken whatever its extension, with no relative folder.
    if (kind == FolderEntry::Kind::File)
        events_.found(FoundInput{path, QByteArray(), true});
    else if (kind == FolderEntry::Kind::Folder) // a folder it may not open
        events_.unusable(path, FromSystemBytes(ErrorText(error)));
    else if (kindError != 0)
        events_.unusable(path, FromSystemBytes(ErrorText(kindError)));
    else
        events_.unusable(path, QStringLiteral("not a regular file or folder"));
}

void InputWalk::takeListed(const QByteArray& path) {
    int kindError = 0;
    // Anything but a regular file goes through take, so listed folders are walked and unusable
    // entries are reported.
    if (KindOf(path.toStdString(), kindError) != FolderEntry::Kind::File) {
        take(path);
        return;
    }
    // "./a/b.tga" and "/a/b.tga" both keep "a/" below the output folder, as tar keeps them.
    qsizetype start = 0;
    // Leading "./" and "/" are stripped repeatedly. For "./a/b.tga", start becomes 2 and the last
    // slash is at 3, so relative is mid(2, 2) = "a/". For "b.tga", the slash index is -1, below
    // start, so relative is empty. For "../x.tga", nothing is stripped and relative keeps "../".
    while (path.mid(start).startsWith("./") || path.mid(start).startsWith('/'))
        start += path.mid(start).startsWith("./") ? 2 : 1;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray relative = slash < start ? QByteArray("") : path.mid(start, slash + 1 - start);
    events_.found(FoundInput{path, relative, false});
}

void WalkInputs(const QList<QByteArray>& paths, const QString& extension,
                std::optional<FolderId> skippedFolder, const InputWalkEvents& events) {
    // One walk for all arguments shares the visited set, so a folder reachable from two arguments
    // is walked only once.
    InputWalk walk(extension, skippedFolder, events);
    for (const QByteArray& path : paths) {
        if (events.stopped())
            return;
        walk.take(path);
    }
}

QByteArray ReducedNameFor(const QByteArray& inputPath) {
    // lastIndexOf gives -1 when there is no slash, so +1 takes the whole path as the name.
    return ReducedName(inputPath.mid(inputPath.lastIndexOf('/') + 1));
}

} // namespace tarnwick::batch
