#include "results/SaveResults.h"

#include "common/ApplicationError.h"
#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/LocationTexts.h"
#include "common/PumpedWait.h"
#include "common/Quit.h"
#include "common/SafeCopy.h"
#include "common/StepNumbers.h"
#include "common/Ui.h"
#include "results/ReducedFileName.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

using namespace tarnwick::common;
using namespace tarnwick::reduce;

namespace tarnwick::results {

namespace {
// Each staged copy holds a file open until it has its name; the batch is put on disk
// and named this many at a time, far below any limit of open files.
constexpr std::size_t kStagedAtOnce = 256;
constexpr int kNamesShown = 5;
// How long naming the copies may go without handling window events.
constexpr qint64 kEventIntervalMs = 25;

// One report for many files of one cause: the count and the first few names.
QString ManyFiles(const QString& folder, qsizetype count, const QString& cause,
                  const QStringList& names) {
    QStringList shown = names.mid(0, kNamesShown);
    if (names.size() > kNamesShown)
        shown << QStringLiteral("…");
    return QStringLiteral("Cannot save %1 files into \"%2\": %3 (%4)")
        .arg(count)
        .arg(QDir::toNativeSeparators(folder), cause, shown.join(QStringLiteral(", ")));
}

// Rows whose output name an earlier row of the same save already takes, with the names
// they clash on in order of first appearance. Only the first of such rows is saved.
struct Clashes {
    QSet<qsizetype> rows;
    QStringList names;
};

Clashes FindClashes(const RunResults& run) {
    Clashes clashes;
    QSet<QString> taken;
    for (qsizetype i = 0; i < run.rows.size(); ++i) {
        QString name;
        try {
            name = ReducedFileName(run.rows[i].input);
        } catch (const ApplicationError&) {
            continue; // reported in its own row
        }
        if (taken.contains(name)) {
            clashes.rows.insert(i);
            if (!clashes.names.contains(name))
                clashes.names << name;
        }
        taken.insert(name);
    }
    return clashes;
}

// Why a row has nothing to save: the converter left no file for its input, and said why
// where it could.
[[noreturn]] void NothingToSave(const QString& destination, const RunRow& row) {
    const QString because = row.failure.isEmpty() ? QString() : " (" + row.failure + ")";
    throw SaveError(destination,
                    QStringLiteral("\"%1\" was not reduced%2, so there is nothing to save")
                        .arg(QDir::toNativeSeparators(row.input), because),
                    SaveError::Reach::File);
}
} // namespace

void CopyResultFile(const QString& source, const QString& destination) {
    CopyFileSafely(source, destination);
}

void SaveResults(Ui& ui, const QString& appTitle, const QString& outputFolder,
                 const RunResults& run) {
    ErrorTrap trap(ui, location::kSaveResults);
    if (trap.test(step::saveResults::folderMissing, [&] { return !IsFolder(outputFolder); })) {
        trap.step(step::saveResults::folderMissingMessage, [&] {
            // A file is there, not nothing: saying the folder does not exist would send
            // the user looking for the wrong thing.
            if (!outputFolder.isEmpty() && QFileInfo(outputFolder).isFile())
                ui.message(QStringLiteral("\"%1\" is a file, not a folder. Please select "
                                          "another folder.")
                               .arg(QDir::toNativeSeparators(outputFolder)),
                           appTitle);
            else
                ui.message(QStringLiteral("Folder does not exist. Please select another folder."),
                           appTitle);
        });
        return;
    }
    qsizetype n = 0;
    std::optional<TargetFolder> folder;
    if (!trap.step(step::saveResults::openFolder, [&] {
            n = run.rows.size();
            folder.emplace(outputFolder);
        }))
        return;
    const Clashes clashes = FindClashes(run);

    // A cause that every later row would meet ends the save with one report of the
    // folder and the cause, and no "Done.".
    std::optional<QString> endingCause;
    bool gone = false;
    const auto folderGone = [&] {
        gone = true;
        endingCause = QStringLiteral("the folder no longer exists");
    };
    const auto report = [&](const ApplicationError& error) {
        trap.step(step::saveResults::copy, [&] { throw error; });
    };
    // A file that did not fit may be a large one on a disk with room for smaller ones;
    // its report waits for the next row to tell which. A second one in a row means the
    // disk is full.
    std::optional<SaveError> heldFull;
    QStringList trashRefused;
    std::optional<SaveError> firstTrashRefusal;

    // Runs one copy step and sorts its failure by how far it reaches.
    const auto attempt = [&](const std::function<void()>& body) -> bool {
        try {
            body();
            return true;
        } catch (const SaveError& error) {
            if (!folder->stillThere()) {
                folderGone();
                return false;
            }
            switch (error.reach()) {
            case SaveError::Reach::Folder:
                endingCause = error.cause();
                return false;
            case SaveError::Reach::Full:
                if (heldFull)
                    endingCause = error.cause();
                else
                    heldFull = error;
                return false;
            case SaveError::Reach::Trash:
                trashRefused << QFileInfo(error.destination()).fileName();
                if (!firstTrashRefusal)
                    firstTrashRefusal = error;
                return false;
            case SaveError::Reach::File:
                break;
            }
            report(error);
        } catch (const ApplicationError& error) {
            if (!folder->stillThere()) {
                folderGone();
                return false;
            }
            report(error);
        }
        return false;
    };
    const auto releaseHeldFull = [&] {
        if (heldFull && !endingCause)
            report(*std::exchange(heldFull, std::nullopt));
    };

    // Every copy is written without a name first; a batch of them then goes to disk in
    // one pass and only after that gets its final names. Each copy is thus whole and on
    // disk before its name appears, without one wait for the disk per file.
    std::vector<StagedCopy> staged;
    // Copies already whole are named even when the save is about to end: a failure that
    // reaches further than its own file is told of once, at the end, whatever it hits.
    const auto putInPlace = [&] {
        if (staged.empty())
            return;
        // A slow disk may take long to take the batch: the windows stay responsive meanwhile.
        bool synced = false;
        attempt([&] {
            RunWhilePumping([&] { folder->syncContents(); });
            synced = true;
        });
        if (gone)
            return;
        if (!synced) // find out file by file which copies reached the disk
            std::erase_if(staged, [&](StagedCopy& copy) {
                return !attempt([&] { RunWhilePumping([&] { copy.sync(); }); });
            });
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        for (StagedCopy& copy : staged) {
            if (gone)
                return;
            attempt([&] { copy.commit(); });
            if (sinceEvents.elapsed() >= kEventIntervalMs) {
                PumpEvents();
                sinceEvents.restart();
            }
        }
        staged.clear();
    };

    bool clashReported = false;
    for (qsizetype i = 0; i < n && !endingCause && !QuitRequested(); ++i) {
        trap.step(step::saveResults::pumpEvents, [&] { PumpEvents(); });
        QString name;
        if (!trap.step(step::saveResults::reducedName,
                       [&] { name = ReducedFileName(run.rows[i].input); }))
            continue; // no name, nothing to write: the report above is the row's only one
        QString destination;
        trap.step(step::saveResults::destination,
                  [&] { destination = QDir(outputFolder).filePath(name); });
        if (!folder->stillThere()) {
            folderGone();
            break;
        }
        if (clashes.rows.contains(i)) {
            // Two inputs with the same name meet at the same destination: the first one's
            // copy is kept, and all later ones are told of once.
            if (!std::exchange(clashReported, true)) {
                const QString exists = QStringLiteral("File already exists");
                if (clashes.rows.size() == 1)
                    report(SaveError(destination, exists, SaveError::Reach::File));
                else
                    report(ApplicationError(
                        ManyFiles(outputFolder, clashes.rows.size(), exists, clashes.names)));
            }
            continue;
        }
        const RunRow& row = run.rows[i];
        attempt([&] {
            if (!row.reduced())
                NothingToSave(destination, row);
            staged.emplace_back(*folder, row.workingFile, name);
        });
        if (heldFull && heldFull->destination() != destination)
            releaseHeldFull(); // the next file did not find the disk full: the held one
                               // was too large on its own
        if (staged.size() >= kStagedAtOnce)
            putInPlace();
    }
    if (gone || QuitRequested()) {
        if (gone)
            report(SaveIntoError(outputFolder, *endingCause));
        return; // the staged copies go unnamed; nothing half-saved gets a name
    }
    putInPlace();
    releaseHeldFull();
    if (trashRefused.size() == 1)
        report(*firstTrashRefusal);
    else if (!trashRefused.isEmpty())
        report(ApplicationError(ManyFiles(outputFolder, trashRefused.size(),
                                          firstTrashRefusal->cause(), trashRefused)));
    trap.step(step::saveResults::copy, [&] { folder->syncEntries(); });
    if (endingCause) {
        report(SaveIntoError(outputFolder, *endingCause));
        return;
    }
    trap.step(step::saveResults::done, [&] { ui.message(QStringLiteral("Done."), appTitle); });
}

} // namespace tarnwick::results
