/*
 * Folds reported rows into the summary counts and turns the byte totals into a saving. Every row
 * counts as a file and by its outcome; failed and interrupted rows return early, adding no bytes
 * and no format change.
 */
#include "batch/RunTally.h"

namespace tarnwick::batch {

void RunTally::add(const BatchRow& row) {
    ++files;
    switch (row.status) {
    case BatchRow::Status::Reduced:
        ++reduced;
        break;
    case BatchRow::Status::NotSmaller:
        ++notSmaller;
        break;
    case BatchRow::Status::Kept:
        ++kept;
        break;
    case BatchRow::Status::Failed:
        ++failed;
        return;
    case BatchRow::Status::Interrupted:
        ++interrupted;
        return;
    }
    if (row.formatChanged())
        ++formatChanged;
    bytesBefore += static_cast<std::uint64_t>(row.sizeBefore);
    // A row with no size after counts as unchanged: 1000 bytes before adds 1000 to both totals.
    bytesAfter += static_cast<std::uint64_t>(row.sizeAfter.value_or(row.sizeBefore));
}

double RunTally::savingPercent() const {
    if (bytesBefore == 0)
        return 0.0;
    return 100.0 * (static_cast<double>(bytesBefore) - static_cast<double>(bytesAfter)) /
           static_cast<double>(bytesBefore);
}

} // namespace tarnwick::batch
