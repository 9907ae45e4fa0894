#pragma once

#include "batch/ReduceJob.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tarnwick::batch {

// One input's outcome: the input, where its result goes, the sizes before and after, how it
// ended and, for a failure, the converter's class and reason. Rows are reported as they
// finish and never collected, so a run over any number of files holds only those in
// flight.
struct BatchRow {
    enum class Status {
        Reduced,     // the output is smaller and written (or, in place, replaced the input)
        NotSmaller,  // written anyway, as the converter writes every output
        Kept,        // in place: the reduced form was not smaller, the input is untouched
        Failed,      // failureClass and reason say why; nothing was written
        Interrupted, // stopped by a signal before it was complete; nothing was written
    };

    // The file system's own bytes of the input and of where the result goes
    // (NAME-reduced.EXT, or the input itself in place), and the same paths for showing.
    QByteArray input;
    QByteArray output;
    QString shownInput;
    QString shownOutput;
    qint64 sizeBefore = 0;
    std::optional<qint64> sizeAfter; // none until a result is written
    Status status = Status::Failed;
    QByteArray failedPath; // the file the failure is about: the input or the output
    QString failureClass;
    QString reason;
    // The pixel formats of input and result, when the run may change them (--reformat).
    QString formatBefore;
    QString formatAfter;

    bool failed() const { return status == Status::Failed; }
    bool formatChanged() const { return formatBefore != formatAfter; }
};

// A row for `job` that says nothing yet of how it ended.
BatchRow RowFor(const ReduceJob& job);

// The word a status is reported with, in the JSON rows and the summary.
QString StatusName(BatchRow::Status status);

} // namespace tarnwick::batch
