#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// One input's outcome, shaped like a row of a windows run (input, output, size before,
// size after or the failure), so both front ends describe a file the same way. Rows are
// reported as they finish and never collected: a run over any number of files holds
// only the ones in flight.
struct BatchRow {
    enum class Status {
        Reduced,     // the output is smaller and written (or, in place, replaced the input)
        NotSmaller,  // written anyway, as the converter writes every output
        Kept,        // in place: the reduced form was not smaller, the input is untouched
        Failed,      // failureClass and reason say why; nothing was written
        Interrupted, // stopped by a signal before it was complete; nothing was written
    };

    QString input;
    QString output; // where the result goes (the input itself in place)
    std::uint64_t sizeBefore = 0;
    std::optional<std::uint64_t> sizeAfter;
    Status status = Status::Failed;
    QString failedPath; // the file the failure is about: the input or the output
    QString failureClass;
    QString reason;

    bool failed() const { return status == Status::Failed; }
};

// The word a status is reported with, in the JSON rows and the summary.
QString StatusName(BatchRow::Status status);
