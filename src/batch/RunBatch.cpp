#include "batch/RunBatch.h"

#include "batch/FolderListing.h"
#include "batch/InputWalk.h"
#include "batch/LeftoverTemporaries.h"
#include "batch/OutputNaming.h"
#include "batch/PathList.h"
#include "batch/RunReport.h"
#include "batch/StandardStreams.h"
#include "batch/StopSignal.h"
#include "batch/SystemText.h"
#include "batch/WorkerPool.h"
#include "failure_line.h"

#include <optional>
#include <string>

namespace tarnwick::batch {

namespace {

constexpr int kExitFailed = 1;

BatchRow unusableRow(const QByteArray& path, const QString& reason) {
    BatchRow row = RowFor(ReduceJob{path, QByteArray()});
    row.status = BatchRow::Status::Failed;
    row.failedPath = path;
    row.failureClass = QStringLiteral("cannot read");
    row.reason = reason;
    return row;
}

void usageLine(std::FILE* err, const std::string& text) {
    std::fprintf(err, "tarnwick-batch: %s\n", text.c_str());
}

// A folder argument at or below the output folder would have the results written into
// the tree being walked, where they would be taken for inputs or hide it from the walk.
std::optional<std::string> inputBelowOutput(const BatchOptions& options, const std::string& out) {
    const std::string base = out == "/" ? out : out + '/';
    for (const QByteArray& path : options.paths) {
        FolderId ignored;
        if (!FolderIdentity(path.toStdString(), ignored))
            continue;
        const std::string real = RealPath(path.toStdString());
        if (real == out || real.compare(0, base.size(), base) == 0)
            return path.toStdString();
    }
    return std::nullopt;
}

// The output folder, made if missing; the walk does not enter it. An output folder that
// cannot be used is one message, not one failure per file.
struct PreparedOutput {
    bool usable = true;
    std::optional<FolderId> folder;
};

PreparedOutput prepareOutputFolder(const BatchOptions& options, std::FILE* err) {
    if (options.outputFolder.isEmpty())
        return {};
    const std::string path = options.outputFolder.toStdString();
    const std::string shown = nconvert::printable(path);
    FolderId id;
    if (!FolderIdentity(path, id)) {
        int error = 0;
        const bool missing = KindOf(path, error) == FolderEntry::Kind::Broken && !IsLink(path);
        if (missing && options.dryRun)
            return {};
        error = missing ? MakeFolders(path) : ENOTDIR;
        if (error != 0 || !FolderIdentity(path, id)) {
            usageLine(err, shown + ": cannot be made a folder: " + ErrorText(error));
            return {false, std::nullopt};
        }
    }
    if (const auto input = inputBelowOutput(options, RealPath(path))) {
        usageLine(err, shown + ": the output folder holds the input folder " +
                           nconvert::printable(*input) +
                           "; choose one outside it, or leave out -o to write beside the inputs");
        return {false, std::nullopt};
    }
    return {true, id};
}

// The key a file is shared out by: its path below the folder it was found in, so machines
// that mount the tree at different places split it alike.
QByteArray shardKey(const FoundInput& input) {
    if (input.named)
        return input.path;
    return input.relativeFolder + input.path.mid(input.path.lastIndexOf('/') + 1);
}

// Every path of the command line, then every path of the list, through one walk.
void walkAll(const BatchOptions& options, PathList* list, std::optional<FolderId> skipped,
             const InputWalkEvents& events) {
    InputWalk walk(options.extension, skipped, events);
    for (const QByteArray& path : options.paths) {
        if (events.stopped())
            return;
        walk.take(path);
    }
    if (list == nullptr)
        return;
    QByteArray path;
    while (!events.stopped() && list->next(path))
        walk.takeListed(path);
    if (!list->error().empty())
        events.unusable(options.filesFrom, FromSystemBytes(list->error()));
}

// Counting lists every folder a second time, so it is done only for the progress line's
// "done/total" and time left, and not for a list, which may be read only once.
std::uint64_t countInputs(const BatchOptions& options, std::optional<FolderId> skipped,
                          const std::atomic<bool>& stop) {
    std::uint64_t count = 0;
    walkAll(options, nullptr, skipped,
            InputWalkEvents{[&](const FoundInput& input) {
                                count += options.shard.takes(shardKey(input)) ? 1 : 0;
                            },
                            [&](const QByteArray& path, const QString&) {
                                count += options.shard.takes(path) ? 1 : 0;
                            },
                            [] {},
                            [&] { return stop.load(std::memory_order_relaxed); },
                            {}});
    return count;
}

} // namespace

int RunBatch(const BatchOptions& options, const std::atomic<bool>& stop, int progressColumns,
             std::FILE* out, std::FILE* err) {
    const bool showProgress = progressColumns > 0;
    PathList list;
    if (!options.filesFrom.isEmpty() &&
        !list.open(options.filesFrom, options.nullSeparated ? '\0' : '\n')) {
        usageLine(err, nconvert::printable(options.filesFrom.toStdString()) + ": " + list.error());
        return kExitUsage;
    }
    const PreparedOutput output = prepareOutputFolder(options, err);
    if (!output.usable)
        return kExitUsage;
    RunReport report(ReportStyle{options.json, options.quiet, showProgress, options.dryRun,
                                 options.reformat != 0, progressColumns, TerminalTakesEscapes()},
                     out, err);
    if (showProgress && !options.quiet && options.filesFrom.isEmpty())
        report.setExpected(countInputs(options, output.folder, stop));

    const ReduceMode mode = options.inPlace ? ReduceMode::InPlace : ReduceMode::NewFile;
    OutputNaming naming(mode, options.outputFolder, !options.dryRun);
    WorkerPool pool(options.jobs, stop, [&](const ReduceJob& job) {
        report.add(ReduceFile(job, mode, options.dryRun, stop, options.reformat));
    });

    walkAll(options, options.filesFrom.isEmpty() ? nullptr : &list, output.folder,
            InputWalkEvents{[&](const FoundInput& input) {
                                if (!options.shard.takes(shardKey(input)))
                                    return;
                                auto job = naming.jobFor(input);
                                if (auto* ready = std::get_if<ReduceJob>(&job))
                                    pool.submit(std::move(*ready));
                                else
                                    report.add(std::get<BatchRow>(job));
                            },
                            [&](const QByteArray& path, const QString& reason) {
                                if (options.shard.takes(path))
                                    report.add(unusableRow(path, reason));
                            },
                            [&] { pool.drain(); },
                            [&] { return stop.load(std::memory_order_relaxed); },
                            [&](const OpenFolder& folder, const char* name) {
                                // A dry run writes nothing, and removes nothing either.
                                if (!options.dryRun)
                                    RemoveIfLeftover(folder, name);
                            }});
    pool.finish();

    const bool interrupted = stop.load();
    report.finish(interrupted);
    if (interrupted)
        return kExitInterrupted;
    return report.tally().failed > 0 ? kExitFailed : 0;
}

} // namespace tarnwick::batch
