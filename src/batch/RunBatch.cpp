#include "batch/RunBatch.h"

#include "batch/InputWalk.h"
#include "batch/OutputNaming.h"
#include "batch/RunReport.h"
#include "batch/StopSignal.h"
#include "batch/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

constexpr int kExitFailed = 1;

BatchRow unusableRow(const QString& path, const QString& reason) {
    BatchRow row;
    row.file.input = path;
    row.status = BatchRow::Status::Failed;
    row.failedPath = path;
    row.failureClass = QStringLiteral("cannot read");
    row.reason = reason;
    return row;
}

// The output folder, made if missing. Its real path lets the walk leave it out; an output
// folder that cannot exist is one message, not one failure per file.
std::optional<QString> prepareOutputFolder(const BatchOptions& options, std::FILE* err) {
    if (options.outputFolder.isEmpty())
        return QString();
    const QFileInfo info(options.outputFolder);
    const bool usable =
        info.exists() ? info.isDir() : options.dryRun || QDir().mkpath(options.outputFolder);
    if (!usable) {
        std::fprintf(err, "tarnwick-batch: %s: cannot be made a folder\n",
                     QFile::encodeName(options.outputFolder).constData());
        return std::nullopt;
    }
    return QFileInfo(options.outputFolder).canonicalFilePath();
}

// Counting lists every folder a second time, so it is done only for the progress line's
// "done/total" and time left.
std::uint64_t countInputs(const BatchOptions& options, const QString& skipped,
                          const std::atomic<bool>& stop) {
    std::uint64_t count = 0;
    WalkInputs(options.paths, options.extension, skipped,
               InputWalkEvents{[&](const FoundInput&) { ++count; },
                               [&](const QString&, const QString&) { ++count; }, [] {},
                               [&] { return stop.load(std::memory_order_relaxed); }});
    return count;
}

} // namespace

int RunBatch(const BatchOptions& options, const std::atomic<bool>& stop, bool showProgress,
             std::FILE* out, std::FILE* err) {
    const std::optional<QString> preparedFolder = prepareOutputFolder(options, err);
    if (!preparedFolder)
        return kExitUsage;
    const QString& outputFolder = *preparedFolder;
    RunReport report(ReportStyle{options.json, options.quiet, showProgress, options.dryRun,
                                 options.reformat != 0},
                     out, err);
    if (showProgress && !options.quiet)
        report.setExpected(countInputs(options, outputFolder, stop));

    const ReduceMode mode = options.inPlace ? ReduceMode::InPlace : ReduceMode::NewFile;
    OutputNaming naming(mode, options.outputFolder, !options.dryRun);
    WorkerPool pool(options.jobs, stop, [&](const ReduceJob& job) {
        report.add(ReduceFile(job, mode, options.dryRun, stop, options.reformat));
    });

    WalkInputs(options.paths, options.extension, outputFolder,
               InputWalkEvents{[&](const FoundInput& input) {
                                   auto job = naming.jobFor(input);
                                   if (auto* ready = std::get_if<ReduceJob>(&job))
                                       pool.submit(std::move(*ready));
                                   else
                                       report.add(std::get<BatchRow>(job));
                               },
                               [&](const QString& path, const QString& reason) {
                                   report.add(unusableRow(path, reason));
                               },
                               [&] { pool.drain(); },
                               [&] { return stop.load(std::memory_order_relaxed); }});
    pool.finish();

    const bool interrupted = stop.load();
    report.finish(interrupted);
    if (interrupted)
        return kExitInterrupted;
    return report.tally().failed > 0 ? kExitFailed : 0;
}
