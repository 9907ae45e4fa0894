/*
 * Drives one batch run over the file list. The converter is loaded and placed in a fresh private
 * folder. Each listed file then gets a free working name in that folder, is run through the
 * converter, and has its sizes recorded in a RunResults row. Every step goes through the
 * ErrorTrap, so later steps must cope with whatever values an earlier failed step left behind. The
 * RunResults returned owns the private folder and so the working files, while the converter itself
 * is removed before returning.
 */
#include "reduce/ListReduction.h"

#include "common/ApplicationError.h"
#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/FileList.h"
#include "common/FileSizes.h"
#include "common/LocationTexts.h"
#include "common/Paths.h"
#include "common/Pointer.h"
#include "common/ProgressDisplay.h"
#include "common/Quit.h"
#include "common/StepNumbers.h"
#include "common/Ui.h"
#include "platform/FileChecks.h"
#include "reduce/ConverterImage.h"
#include "reduce/PlacedConverter.h"
#include "reduce/RunAndWait.h"
#include "reduce/RunFolder.h"
#include "reduce/TempFolder.h"
#include "reduce/WorkingName.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

using namespace tarnwick::common;
using namespace tarnwick::platform;

namespace tarnwick::reduce {

QStringList ConverterArguments(const QString& working, const QString& input) {
    return {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-o"), working, input};
}

bool IsNormalFile(const QString& path) {
    // Asked of every file's output, in a folder that fills up as the run goes; being hidden
    // is a matter of the name alone.
    return !path.isEmpty() && IsOrdinaryFileItself(path) && !QFileInfo(path).isHidden();
}

std::optional<RunResults> ReduceList(ListReductionHost& host) {
    ErrorTrap trap(host.ui, location::kStartReducing);

    if (trap.test(step::startReducing::noFiles, [&] { return host.inputs.count() == 0; })) {
        trap.step(step::startReducing::noFilesMessage,
                  [&] { host.ui.message(QStringLiteral("No files added."), host.appTitle); });
        return std::nullopt;
    }
    RunResults results;
    trap.step(step::startReducing::clearRows, [&] { results.rows.clear(); });
    trap.step(step::startReducing::reserveRows, [&] { results.rows.reserve(host.inputs.count()); });

    QByteArray image;
    trap.step(step::startReducing::loadConverter, [&] { image = host.converterImage(); });
    QString folder;
    PlacedConverter placed;
    // The folder is handed to the results before its path is checked, so whatever was made is
    // owned, and later removed, by them even when this step throws.
    trap.step(step::startReducing::placeConverter, [&] {
        auto runFolder = std::make_unique<RunFolder>();
        const QString made = runFolder->path();
        const QString error = runFolder->errorString();
        results.keepFolder(std::move(runFolder));
        if (made.isEmpty())
            throw ApplicationError(
                QStringLiteral("Cannot make a working folder in TEMP (\"%1\"): %2")
                    .arg(QDir::toNativeSeparators(TemporaryFolder()), error));
        folder = made;
        try {
            // place() may fall back to an in-memory converter; its own message is wrapped with the
            // temporary folder's name.
            placed.place(image, folder);
        } catch (const ApplicationError& e) {
            throw ApplicationError(
                QStringLiteral("Cannot write the converter into TEMP (\"%1\"): %2")
                    .arg(QDir::toNativeSeparators(TemporaryFolder()), e.description()));
        }
    });
    // Without a private folder there is no converter to start and no place for working
    // files: every file then fails, as it would with an unwritable temporary folder.
    QString converter;
    // Left empty when placing failed, so RunAndWait is then handed an empty program.
    trap.step(step::startReducing::converterPath, [&] { converter = placed.program(); });

    int n = 0;
    trap.step(step::startReducing::countInputs, [&] { n = host.inputs.count(); });
    // Items are counted from 1, as itemText takes them. n is fixed before the loop, and a quit
    // request ends the run after the current file.
    for (int i = 1; i <= n && !QuitRequested(); ++i) {
        QString input;
        trap.step(step::startReducing::readInput, [&] {
            // The list may have shrunk while events were pumped for an earlier file, so the index
            // is checked again.
            if (i > host.inputs.count())
                throw ApplicationError(QStringLiteral("Index out of bounds"));
            input = host.inputs.itemText(i);
        });
        trap.step(step::startReducing::progressPosition, [&] {
            // The list can be emptied while the run pumps events, before the busy pointer
            // holds such edits off; a share of no files is a failure of this step.
            const int count = host.inputs.count();
            if (count == 0)
                throw ApplicationError(QStringLiteral("Division by zero"));
            // For example, the 3rd of 4 files puts the bar at 3 / 4 * 100 = 75 before its
            // converter starts.
            host.progress.setPosition(static_cast<double>(i) / count * 100);
        });
        trap.step(step::startReducing::progressCaption, [&] {
            host.progress.setCaption(QStringLiteral("Processing: ") + FileNamePart(input));
        });
        trap.step(step::startReducing::pumpEvents, [&] { PumpEvents(); });
        trap.step(step::startReducing::busyPointer, [&] { host.setMainPointer(kPointerBusy); });
        qsizetype row = 0;
        trap.step(step::startReducing::appendRow, [&] {
            // The row is added before the sizes are read, so a failing size step still leaves the
            // file in the results, with sizeBefore 0 or no size after.
            results.rows.append(RunRow{input, QString(), 0, std::nullopt, QString()});
            row = results.rows.size() - 1;
        });
        trap.step(step::startReducing::sizeBefore,
                  [&] { results.rows[row].sizeBefore = ReadFileSize(input); });

        QString extension;
        trap.step(step::startReducing::workingExtension,
                  [&] { extension = WorkingExtension(input); });
        QString working;
        // Names are drawn until no file exists at the path or a quit is requested, so an existing
        // file is not normally handed to the converter as its output.
        do {
            QString name;
            trap.step(step::startReducing::workingName,
                      [&] { name = WorkingName(extension, host.nextDigit); });
            trap.step(step::startReducing::workingPath,
                      [&] { working = folder.isEmpty() ? QString() : JoinPath(folder, name); });
        } while (trap.test(step::startReducing::workingPathTaken, [&] {
            return FileExists(working);
        }) && !QuitRequested());
        trap.step(step::startReducing::keepWorkingFile,
                  [&] { results.rows[row].workingFile = working; });

        QStringList arguments;
        trap.step(step::startReducing::converterArguments,
                  [&] { arguments = ConverterArguments(working, input); });
        QString reason;
        trap.step(step::startReducing::runConverter, [&] {
            RunAndWait(
                converter, arguments, kHiddenWindow, &host.progress, host.progress.caption(),
                static_cast<int>(std::nearbyint(std::clamp(host.progress.position(), -1e9, 1e9))),
                host.inputs.count(), host.starter, &reason);
        });
        // Success is judged by an ordinary file at the working path, not by the exit code, which
        // is not kept.
        if (trap.test(step::startReducing::converterWroteFile,
                      [&] { return IsNormalFile(working); }))
            trap.step(step::startReducing::sizeAfter,
                      [&] { results.rows[row].sizeAfter = ReadFileSize(working); });
        else
            trap.step(step::startReducing::markFailed, [&] {
                // reset() clears any size from an earlier step. The reason is the converter's last
                // line of error output, and it stays empty when it wrote none or could not be
                // started.
                results.rows[row].sizeAfter.reset();
                results.rows[row].failure = reason;
            });
    }

    // Removed once the loop ends, whether by quitting or finishing; the working files stay in the
    // folder the results own.
    trap.step(step::startReducing::removeConverter, [&] { placed.remove(); });
    trap.step(step::startReducing::defaultPointer, [&] { host.setMainPointer(kPointerDefault); });
    trap.step(step::startReducing::resetProgress, [&] { host.progress.setPosition(0); });
    trap.step(step::startReducing::resetCaption,
              [&] { host.progress.setCaption(QStringLiteral("Progress Bar")); });
    // Steps 170 and 172, showing the results in place of the main window, belong to
    // whoever shows windows.
    return results;
}

} // namespace tarnwick::reduce
