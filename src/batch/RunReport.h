#pragma once

#include "batch/BatchRow.h"
#include "batch/RunTally.h"

#include <QElapsedTimer>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace tarnwick::batch {

struct ReportStyle {
    bool json = false;     // one object per row and a summary object on `out`
    bool quiet = false;    // failure lines only
    bool progress = false; // the redrawn line on `err` (a terminal)
    bool dryRun = false;
    bool reformat = false; // formats are reported: per row, in the summary, on a dry run
    int columns = 80;      // the progress line is cut to fit, so it never wraps
    // The progress line is taken back by the terminal's erase-to-end-of-line, or, where the
    // terminal would print that as it is (the Windows console), by spaces over it.
    bool eraseByEscape = true;
};

// Everything the run tells its user, fed one row at a time from any thread. Nothing of a
// row is kept after it is reported but its share of the tally.
class RunReport {
public:
    RunReport(ReportStyle style, std::FILE* out, std::FILE* err);

    // The number of files the run will see, once known (0: not known).
    void setExpected(std::uint64_t files);
    void add(const BatchRow& row);
    // The summary, after the last row.
    void finish(bool interrupted);
    RunTally tally() const;

private:
    void failureLine(const BatchRow& row);
    void jsonRow(const BatchRow& row);
    void formatChangeLine(const BatchRow& row);
    void drawProgress(bool force);
    void clearProgress();

    ReportStyle style_;
    std::FILE* out_;
    std::FILE* err_;
    mutable std::mutex mutex_;
    RunTally tally_;
    std::uint64_t expected_ = 0;
    QElapsedTimer clock_;
    qint64 lastDraw_ = -1;
    qsizetype shownWidth_ = 0; // of the progress line on the screen; 0: none is
};

} // namespace tarnwick::batch
