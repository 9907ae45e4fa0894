/*
 * Gathers the worker threads' result rows behind one mutex, keeping the tally and writing each
 * row's output as it arrives: failure lines to err, and either JSON rows or dry-run format-change
 * lines to out. A progress line on err is redrawn at most every 100 ms and is erased before any
 * other line is written, so lines never land in the middle of it. add may be called from any
 * thread; finish is meant to be called once, after the last row. The private writers run under the
 * lock taken by add or finish.
 */
#include "batch/RunReport.h"

#include "batch/SystemText.h"
#include "failure_line.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>

namespace tarnwick::batch {

namespace {

constexpr qint64 kRedrawInterval = 100; // ms: at most ten redraws a second

QString humanSize(std::uint64_t bytes) {
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Division stops at TiB, so a larger size stays in TiB. For example, 1536 bytes gives 1.5 KiB,
    // while 5 bytes shows as "5 B" with no decimal.
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    return unit == 0
               ? QStringLiteral("%1 B").arg(bytes)
               : QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

QString duration(double seconds) {
    // Rounds to the nearest second. 3725.4 becomes 3725, shown as "1:02:05". Below an hour the
    // minutes are not padded, so 125 shows as "2:05".
    const auto whole = static_cast<qint64>(seconds + 0.5);
    if (whole >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(whole / 3600)
            .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void writeLine(std::FILE* stream, const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stream);
    std::fputc('\n', stream);
}

// QJsonValue holds every number as a double, so the 64-bit counts are converted to double.
double toJson(std::uint64_t value) {
    return static_cast<double>(value);
}

} // namespace

RunReport::RunReport(ReportStyle style, std::FILE* out, std::FILE* err)
    : style_(style), out_(out), err_(err) {
    // The clock starts at construction, so the elapsed time and rate include everything done
    // before the first row arrives.
    clock_.start();
}

void RunReport::setExpected(std::uint64_t files) {
    std::lock_guard lock(mutex_);
    expected_ = files;
}

RunTally RunReport::tally() const {
    std::lock_guard lock(mutex_);
    return tally_;
}

// The tally is updated before anything is printed, so the progress line drawn at the end already
// counts this row.
void RunReport::add(const BatchRow& row) {
    std::lock_guard lock(mutex_);
    tally_.add(row);
    if (row.failed())
        failureLine(row);
    // Interrupted rows get no JSON row, and finish leaves them out of the "files" count as well.
    // Format-change lines appear only in text output of a non-quiet dry run that may reformat.
    if (style_.json && row.status != BatchRow::Status::Interrupted)
        jsonRow(row);
    else if (!style_.json && style_.reformat && style_.dryRun && !style_.quiet &&
             row.formatChanged())
        formatChangeLine(row);
    drawProgress(false);
}

void RunReport::failureLine(const BatchRow& row) {
    // Clears the progress line first, so on a terminal the failure line starts at column zero
    // instead of after the progress text.
    clearProgress();
    // As the converter writes its failure lines: a name cannot break the line or forge
    // another one, and its bytes are shown as they are.
    const std::string line = nconvert::printable(row.failedPath.toStdString()) + ": " +
                             nconvert::printable(ToSystemBytes(row.failureClass).toStdString()) +
                             ": " + nconvert::printable(ToSystemBytes(row.reason).toStdString());
    writeLine(err_, QByteArray::fromStdString(line));
    // Seen as it happens, where standard error is buffered (Windows).
    std::fflush(err_);
}

void RunReport::jsonRow(const BatchRow& row) {
    QJsonObject object{{QStringLiteral("type"), QStringLiteral("file")},
                       {QStringLiteral("input"), row.shownInput},
                       {QStringLiteral("output"), row.shownOutput},
                       {QStringLiteral("status"), StatusName(row.status)}};
    if (row.failed()) {
        // The failed path is held as system bytes and is turned into text here, while the class
        // and reason are text already.
        object.insert(QStringLiteral("file"), FromSystemBytes(row.failedPath));
        object.insert(QStringLiteral("class"), row.failureClass);
        object.insert(QStringLiteral("reason"), row.reason);
    } else {
        object.insert(QStringLiteral("size_before"), double(row.sizeBefore));
        // A row with no size after is written as 0.
        object.insert(QStringLiteral("size_after"), double(row.sizeAfter.value_or(0)));
        if (style_.reformat) {
            object.insert(QStringLiteral("format_before"), row.formatBefore);
            object.insert(QStringLiteral("format_after"), row.formatAfter);
        }
    }
    writeLine(out_, QJsonDocument(object).toJson(QJsonDocument::Compact));
    // A script reading the rows acts on each file as it is done, not when a buffer fills.
    std::fflush(out_);
}

// What a dry run would change besides the encoding, one file a line.
void RunReport::formatChangeLine(const BatchRow& row) {
    // Out and err may share one terminal, so the progress line is cleared before writing to out.
    clearProgress();
    const QString line =
        QStringLiteral("%1: %2 -> %3").arg(row.shownInput, row.formatBefore, row.formatAfter);
    writeLine(out_, ToSystemBytes(line));
}

void RunReport::drawProgress(bool force) {
    if (!style_.progress || style_.quiet)
        return;
    const qint64 now = clock_.elapsed();
    // A lastDraw_ of -1 means the line was just cleared, so the next row redraws it at once
    // instead of waiting out the interval.
    if (!force && lastDraw_ >= 0 && now - lastDraw_ < kRedrawInterval)
        return;
    lastDraw_ = now;
    const double seconds = static_cast<double>(now) / 1000.0;
    const std::uint64_t done = tally_.files;
    QString line = expected_ > 0 ? QStringLiteral("%1/%2 files").arg(done).arg(expected_)
                                 : QStringLiteral("%1 files").arg(done);
    line += QStringLiteral("  %1 -> %2  %3% saved")
                .arg(humanSize(tally_.bytesBefore), humanSize(tally_.bytesAfter))
                .arg(tally_.savingPercent(), 0, 'f', 1);
    if (seconds > 0.0) {
        line += QStringLiteral("  %1/s").arg(humanSize(
            static_cast<std::uint64_t>(static_cast<double>(tally_.bytesBefore) / seconds)));
        // Time left is the elapsed time per done file times the files remaining. For example, 20 s
        // for 40 of 100 files gives 20 / 40 × 60 = 30 s, shown as "0:30".
        if (expected_ > done && done > 0)
            line += QStringLiteral("  %1 left")
                        .arg(duration(seconds / static_cast<double>(done) *
                                      static_cast<double>(expected_ - done)));
    }
    // A line that wrapped could not be taken back by "\r" and would stay on the screen.
    if (style_.columns > 1 && line.size() >= style_.columns)
        line.truncate(style_.columns - 1);
    const QByteArray text = ToSystemBytes(line);
    if (style_.eraseByEscape) {
        std::fprintf(err_, "\r%s\x1b[K", text.constData());
    } else {
        // Spaces over what is left of the longer line before; the cursor stays at the end.
        const qsizetype left = std::max<qsizetype>(0, shownWidth_ - line.size());
        std::fprintf(err_, "\r%s%s", text.constData(), QByteArray(left, ' ').constData());
        if (left > 0)
            std::fprintf(err_, "\r%s", text.constData());
    }
    std::fflush(err_);
    // The width is counted in QString characters, the same unit the padding and clearing use.
    shownWidth_ = line.size();
}

void RunReport::clearProgress() {
    // When nothing is drawn (no progress line, or already cleared), nothing is written, so output
    // without a progress line is untouched.
    if (shownWidth_ == 0)
        return;
    if (style_.eraseByEscape)
        std::fputs("\r\x1b[K", err_);
    else
        std::fprintf(err_, "\r%s\r", QByteArray(shownWidth_, ' ').constData());
    // Gone before anything else is written, to either stream.
    std::fflush(err_);
    shownWidth_ = 0;
    lastDraw_ = -1;
}

void RunReport::finish(bool interrupted) {
    std::lock_guard lock(mutex_);
    // Clearing happens under the lock, so no late row can redraw the progress line over the
    // summary.
    clearProgress();
    const RunTally& t = tally_;
    if (style_.json) {
        QJsonObject summary{
            {QStringLiteral("type"), QStringLiteral("summary")},
            {QStringLiteral("files"), toJson(t.files - t.interrupted)},
            {QStringLiteral("reduced"), toJson(t.reduced)},
            {QStringLiteral("not_smaller"), toJson(t.notSmaller)},
            {QStringLiteral("kept"), toJson(t.kept)},
            {QStringLiteral("failed"), toJson(t.failed)},
            {QStringLiteral("bytes_before"), toJson(t.bytesBefore)},
            {QStringLiteral("bytes_after"), toJson(t.bytesAfter)},
            {QStringLiteral("saving_percent"), t.savingPercent()},
            {QStringLiteral("seconds"), static_cast<double>(clock_.elapsed()) / 1000.0},
            {QStringLiteral("dry_run"), style_.dryRun},
            {QStringLiteral("interrupted"), interrupted}};
        if (style_.reformat)
            summary.insert(QStringLiteral("format_changed"), toJson(t.formatChanged));
        writeLine(out_, QJsonDocument(summary).toJson(QJsonDocument::Compact));
    }
    if (!style_.quiet && !style_.json) {
        QString line = style_.dryRun ? QStringLiteral("Dry run, nothing written: ") : QString();
        if (interrupted)
            line += QStringLiteral("Interrupted: ");
        line += QStringLiteral("%1 reduced").arg(t.reduced);
        if (t.notSmaller > 0)
            line += QStringLiteral(", %1 not smaller").arg(t.notSmaller);
        if (style_.reformat)
            line += QStringLiteral(", %1 %2 format")
                        .arg(t.formatChanged)
                        .arg(style_.dryRun ? QStringLiteral("would change")
                                           : QStringLiteral("changed"));
        line += QStringLiteral(", %1 kept, %2 failed; %3 -> %4 (%5% saved)")
                    .arg(t.kept)
                    .arg(t.failed)
                    .arg(humanSize(t.bytesBefore), humanSize(t.bytesAfter))
                    .arg(t.savingPercent(), 0, 'f', 1);
        writeLine(out_, ToSystemBytes(line));
    }
    // Both streams are flushed so the summary and any last failure line are out before the exit
    // status is returned.
    std::fflush(out_);
    std::fflush(err_);
}

} // namespace tarnwick::batch
