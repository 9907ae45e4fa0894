#include "filelist/FolderWalk.h"

#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/LocationTexts.h"
#include "common/Paths.h"
#include "common/Quit.h"
#include "common/StepNumbers.h"
#include "filelist/FileAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

using namespace tarnwick::common;

namespace tarnwick::filelist {

namespace {
constexpr qsizetype kMaxPathLength = 260;

void sortByName(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

bool isAncestorOrSelf(const QString& ancestor, const QString& path) {
    if (path == ancestor)
        return true;
    const QString prefix =
        ancestor.endsWith(QLatin1Char('/')) ? ancestor : AppendSeparator(ancestor);
    return path.startsWith(prefix);
}

// A folder reached through a link is followed unless the link leads to a folder that
// already lies on the way down to it: following that would walk the same folders again,
// without end. Every folder on the way is compared by where it really is, so a loop of
// several links is caught as well as a link to a parent.
bool leadsBack(const QString& folder, const QString& linkPath) {
    const QString target = QFileInfo(linkPath).canonicalFilePath();
    if (target.isEmpty())
        return true;
    QString way = QDir::cleanPath(folder);
    for (;;) {
        const QString real = QFileInfo(way).canonicalFilePath();
        if (!real.isEmpty() && isAncestorOrSelf(target, real))
            return true;
        const QString up = QFileInfo(way).path();
        if (up == way)
            return false;
        way = up;
    }
}

bool isWalkedFolder(const QString& folder, const AttributeReader& attributes) {
    return !IsSkippedFolder(attributes(folder), IsDriveRoot(folder));
}
} // namespace

SubFolderListing ListSubFolders(const QString& folder) {
    SubFolderListing listing = ReadSubFolders(folder);
    sortByName(listing.names);
    return listing;
}

bool HasUnsafeCharacters(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        const char16_t code = c.unicode();
        return code < 32 || code == u'?' || (code >= 127 && code <= 159);
    });
}

bool IsWalkableName(const QString& name) {
    return name.size() < kMaxPathLength && !HasUnsafeCharacters(name) &&
           !name.contains(QLatin1Char('?')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

void WalkSubFolders(Ui& ui, QStringList& folders, bool recurse, const SubFolderLister& lister,
                    const AttributeReader& attributes) {
    ErrorTrap trap(ui, location::kFolderWalk);
    QStringList nextLevel;

    // Entries that cannot be listed leave `folders` while it is gone through, so the
    // pass runs over the entries as they were given.
    const QStringList given = folders;
    for (const QString& folder : given) {
        if (QuitRequested())
            return;
        trap.step(step::folderWalk::listFolder, [&] {
            if (!IsFolder(folder) || folder.size() >= kMaxPathLength)
                return;
            PumpEvents();
            if (QuitRequested() || !isWalkedFolder(folder, attributes))
                return;
            const SubFolderListing listing = lister(folder);
            for (const QString& name : listing.names) {
                PumpEvents();
                if (QuitRequested())
                    return;
                if (!IsWalkableName(name))
                    continue;
                const QString path = folder + name;
                if (QFileInfo(path).isSymLink() && leadsBack(folder, path))
                    continue;
                nextLevel.append(AppendSeparator(path));
            }
            if (listing.error == kErrorPermissionDenied || listing.error == kErrorPathNotFound)
                folders.removeOne(folder);
        });
    }

    if (recurse && !nextLevel.isEmpty())
        trap.step(step::folderWalk::walkNextLevel,
                  [&] { WalkSubFolders(ui, nextLevel, true, lister, attributes); });

    for (const QString& folder : std::as_const(nextLevel)) {
        if (QuitRequested())
            return;
        trap.step(step::folderWalk::keepSubFolder, [&] {
            if (!IsFolder(folder))
                return;
            PumpEvents();
            if (!QuitRequested() && isWalkedFolder(folder, attributes))
                folders.append(folder);
        });
    }
}

} // namespace tarnwick::filelist
