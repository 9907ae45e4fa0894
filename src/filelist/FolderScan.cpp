/*
 * Adds files from a folder tree to the file list. AddAllFilesInFolder asks for an extension and
 * then for a folder, and writes both back as settings. It walks every sub-folder with
 * WalkSubFolders and passes the walked folders, with the pattern "*." plus the extension, to
 * AddFolderFiles. AddFolderFiles checks for a quit request before each folder and each file. It
 * pumps window events only once at least 25 ms have passed since the last pump.
 */
#include "filelist/FolderScan.h"

#include "common/ErrorTrap.h"
#include "common/LocationTexts.h"
#include "common/NameRules.h"
#include "common/Paths.h"
#include "common/Pointer.h"
#include "common/Quit.h"
#include "common/Settings.h"
#include "common/StepNumbers.h"
#include "common/Ui.h"
#include "filelist/FileAttributes.h"
#include "filelist/FolderBrowser.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderWalk.h"
#include "filelist/ListEditing.h"

#include <QElapsedTimer>
#include <chrono>

using namespace tarnwick::common;

namespace tarnwick::filelist {

namespace {
// The shortest time between two event pumps; the check itself runs before every folder and every
// file.
constexpr std::chrono::milliseconds kEventInterval{25};
const QString kPrompt =
    QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, "
                   "doc for all doc files, etc.)");
} // namespace

void AddFolderFiles(const QStringList& folders, const QString& pattern, FileList& list) {
    // Window events are handled every so often rather than after every folder: each
    // round lays the grown list out again, which for many small folders would cost more
    // than the listing itself, while one huge folder would go without any.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const auto keepResponsive = [&] {
        // elapsed() counts milliseconds, as the interval's count() does, so the two compare
        // directly.
        if (sinceEvents.elapsed() < kEventInterval.count())
            return;
        PumpEvents();
        sinceEvents.restart();
    };
    for (const QString& entry : folders) {
        keepResponsive();
        if (QuitRequested())
            return;
        // Each walked entry ends in one separator; dropping it lets JoinPath put back exactly one,
        // e.g. "D:/Art/" gives "D:/Art" and then "D:/Art/a.tga".
        const QString folder = entry.chopped(1);
        for (const QString& name : ListFolderFiles(folder, pattern)) {
            keepResponsive();
            if (QuitRequested())
                return;
            if (IsLockOrBackupName(name))
                continue;
            const QString path = JoinPath(folder, name);
            // A file listed a moment ago may be gone by now, so it is checked again on the joined
            // path before its attributes are read.
            if (!IsExistingFile(path) || IsSkippedFile(FileAttributes(path)))
                continue;
            // Any doubled separator left by joining is collapsed before the path goes into the
            // list.
            list.add(CollapseBackslashes(path));
        }
    }
}

QString ExtensionPattern(const QString& extension) {
    return QStringLiteral("*.") + extension;
}

void AddAllFilesInFolder(Ui& ui, const QString& appTitle, QWidget* owner, FileList& list,
                         const std::function<void(int pointer)>& setWindowPointer) {
    ErrorTrap trap(ui, location::kAddFolder);
    QString extension;
    QString folder;

    trap.step(step::addFolder::askExtension, [&] {
        extension = ui.inputBox(kPrompt, appTitle,
                                ReadSetting(QStringLiteral("Extension"), QStringLiteral("tga")));
    });
    // An empty extension ends the command before any setting is written.
    if (extension.isEmpty())
        return;
    trap.step(step::addFolder::storeExtension,
              [&] { WriteSetting(QStringLiteral("Extension"), extension); });

    trap.step(step::addFolder::browseFolder, [&] {
        folder = BrowseForFolder(ui, owner, QStringLiteral("Please select folder:"),
                                 ReadSetting(QStringLiteral("LastFolder"), QString()));
    });
    // An empty folder means the browser was cancelled; nothing is stored or scanned.
    if (folder.isEmpty())
        return;
    trap.step(step::addFolder::storeFolder,
              [&] { WriteSetting(QStringLiteral("LastFolder"), folder); });

    // While the busy pointer shows, RemoveSelectedItem and ClearList leave the list alone.
    trap.step(step::addFolder::busyPointer, [&] { setWindowPointer(kPointerBusy); });
    // The walk keeps this folder and appends every sub-folder after it, so the chosen folder's own
    // files are added first.
    QStringList folders{AppendSeparator(folder)};
    trap.step(step::addFolder::walkFolders, [&] { WalkSubFolders(ui, folders, true); });
    trap.step(step::addFolder::addFolderFiles,
              [&] { AddFolderFiles(folders, ExtensionPattern(extension), list); });
    // Both early returns come before the busy pointer is set, so neither leaves the window busy.
    trap.step(step::addFolder::defaultPointer, [&] { setWindowPointer(kPointerDefault); });
}

} // namespace tarnwick::filelist
