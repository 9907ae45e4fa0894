/*
 * Records the sample folder's file list once, scrambled, in the settings store, and later reads it
 * back to fill the file list.
 */
#include "app/SampleFiles.h"

#include "app/SampleFolder.h"
#include "app/Scramble.h"
#include "common/AppContext.h"
#include "common/FileHelpers.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "filelist/FolderFiles.h"
#include "filelist/ListEditing.h"

using namespace tarnwick::common;
using namespace tarnwick::filelist;

namespace tarnwick::app {

namespace {
const QString kSnapshot = QStringLiteral("Snapshot");

QString sampleFolder(const QString& programFolder) {
    return LocateSampleFolder(programFolder);
}
} // namespace

// For the names a.tga and b.tga, the text is the folder path joined with each name, separated by
// "|"; no names give an empty text.
QString SampleListText(const QString& programFolder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names)
        paths << JoinPath(sampleFolder(programFolder), name);
    return paths.join(QLatin1Char('|'));
}

void RecordSampleList(const QString& programFolder) {
    const QStringList names = ListFolderFiles(sampleFolder(programFolder), QStringLiteral("*.*"));
    WriteSetting(kSnapshot,
                 ScrambleText(SampleListText(programFolder, names), QLatin1String(kSnapshotKey)));
}

bool SampleListMissing() {
    return ReadSetting(kSnapshot, QString()).isEmpty();
}

void LoadSampleFiles(FileList& list, AppContext& context) {
    const QString plain =
        UnscrambleText(ReadSetting(kSnapshot, QString()), QLatin1String(kSnapshotKey));
    // Empty parts are skipped, so an empty record adds nothing; files that no longer exist and
    // paths already listed are passed over.
    for (const QString& path : plain.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (FileExists(path) && !ListContains(list, path))
            list.add(path);
    }
    const MessageAnswer answer = context.ui.message(
        QStringLiteral("Would you like this software to open the folder where these sample "
                       "files are stored (so that you can view them before working with "
                       "them)?"),
        context.appTitle, MessageButtons::YesNo);
    // The folder is opened only on Yes, with a separator appended to its path.
    if (answer == MessageAnswer::Yes)
        context.ui.openFolder(AppendSeparator(sampleFolder(context.programFolder)));
}

} // namespace tarnwick::app
