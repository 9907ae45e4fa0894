#include "results/SaveResults.h"

#include "common/ApplicationError.h"
#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/LocationTexts.h"
#include "common/Quit.h"
#include "common/SafeCopy.h"
#include "common/Ui.h"
#include "results/ReducedFileName.h"

#include <QDir>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

namespace {
constexpr int kCopyStep = 132;

[[noreturn]] void FolderGone(const QString& folder) {
    throw ApplicationError(
        QStringLiteral("Cannot save into \"%1\": the folder no longer exists").arg(folder));
}
} // namespace

void CopyResultFile(const QString& source, const QString& destination) {
    CopyFileSafely(source, destination);
}

void SaveResults(Ui& ui, const QString& appTitle, const QString& outputFolder,
                 const RunResults& run) {
    ErrorTrap trap(ui, location::kSaveResults);
    if (trap.test(106, [&] { return !IsFolder(outputFolder); })) {
        trap.step(138, [&] {
            ui.message(QStringLiteral("Folder does not exist. Please select another folder."),
                       appTitle);
        });
        return;
    }
    qsizetype n = 0;
    std::optional<TargetFolder> folder;
    if (!trap.step(108, [&] {
            n = run.rows.size();
            folder.emplace(outputFolder);
        }))
        return;

    // A failure that comes from the folder having gone ends the save with one report
    // instead of one per remaining row.
    bool gone = false;
    const auto inFolder = [&](const std::function<void()>& body) {
        try {
            body();
        } catch (const ApplicationError&) {
            if (folder->stillThere())
                throw;
            gone = true;
            FolderGone(outputFolder);
        }
    };

    // Every copy is written under a temporary name first; the whole batch then goes to
    // disk in one pass and only after that gets its final names. Each copy is thus whole
    // and on disk before its name appears, without one wait for the disk per file.
    std::vector<StagedCopy> staged;
    QSet<QString> names;
    for (qsizetype i = 0; i < n && !gone && !QuitRequested(); ++i) {
        trap.step(110, [&] { PumpEvents(); });
        QString name;
        if (!trap.step(120, [&] { name = ReducedFileName(run.rows[i].input); }))
            continue; // no name, nothing to write: the report above is the row's only one
        QString destination;
        trap.step(130, [&] { destination = QDir(outputFolder).filePath(name); });
        trap.step(kCopyStep, [&] {
            inFolder([&] {
                if (!folder->stillThere())
                    throw ApplicationError(QString());
                // Two inputs with the same name meet at the same destination: the first
                // one's copy is kept and the later row is reported.
                if (names.contains(name))
                    throw ApplicationError(
                        QStringLiteral("Cannot save \"%1\": File already exists").arg(destination));
                staged.emplace_back(*folder, run.rows[i].workingFile, name);
                names.insert(name);
            });
        });
    }
    if (gone || QuitRequested())
        return; // the temporaries go with `staged`; nothing half-saved gets a name

    if (!staged.empty() &&
        !trap.step(kCopyStep, [&] { inFolder([&] { folder->syncContents(); }); })) {
        if (gone)
            return;
        // The batch did not reach the disk whole: find out file by file which copies did.
        std::erase_if(
            staged, [&](StagedCopy& copy) { return !trap.step(kCopyStep, [&] { copy.sync(); }); });
    }
    for (StagedCopy& copy : staged) {
        trap.step(kCopyStep, [&] { inFolder([&] { copy.commit(); }); });
        if (gone)
            return;
    }
    trap.step(kCopyStep, [&] { folder->syncEntries(); });
    trap.step(136, [&] { ui.message(QStringLiteral("Done."), appTitle); });
}
