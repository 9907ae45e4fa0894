/*
 * Builds the starting row for a job and gives each status its reported word; RowFor fills in only
 * the paths, so sizes, status and failure fields keep their defaults until the caller sets them.
 */
#include "batch/BatchRow.h"

#include "batch/SystemText.h"

namespace tarnwick::batch {

BatchRow RowFor(const ReduceJob& job) {
    BatchRow row;
    row.input = job.input;
    row.output = job.output;
    row.shownInput = FromSystemBytes(job.input);
    row.shownOutput = FromSystemBytes(job.output);
    return row;
}

QString StatusName(BatchRow::Status status) {
    switch (status) {
    case BatchRow::Status::Reduced:
        return QStringLiteral("reduced");
    case BatchRow::Status::NotSmaller:
        return QStringLiteral("not smaller");
    case BatchRow::Status::Kept:
        return QStringLiteral("kept");
    case BatchRow::Status::Failed:
        return QStringLiteral("failed");
    case BatchRow::Status::Interrupted:
        return QStringLiteral("interrupted");
    }
    // Reached only for a value outside the listed enumerators, which is then reported as a
    // failure.
    return QStringLiteral("failed");
}

} // namespace tarnwick::batch
