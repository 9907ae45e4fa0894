#include "batch/ReduceFile.h"

#include "batch/FolderListing.h"
#include "batch/LeftoverTemporaries.h"
#include "batch/SystemText.h"
#include "convert_file.h"
#include "file_io.h"
#include "tga/converter.h"

#include <new>

namespace tarnwick::batch {

namespace {

// Receives the encoded bytes of a dry run and keeps only their count.
class CountingSink final : public tga::ByteSink {
public:
    explicit CountingSink(const std::atomic<bool>& stop) : stop_(stop) {}
    tga::Error write(std::span<const std::uint8_t> bytes) override {
        if (stop_.load(std::memory_order_relaxed))
            return {tga::ErrorCode::write_failed, "interrupted"};
        size_ += bytes.size();
        return tga::no_error();
    }
    std::uint64_t size() const { return size_; }

private:
    const std::atomic<bool>& stop_;
    std::uint64_t size_ = 0;
};

class RowBuilder {
public:
    explicit RowBuilder(const ReduceJob& job) : row_(RowFor(job)) {}

    BatchRow failed(const QByteArray& path, const char* what, const std::string& reason) {
        row_.status = BatchRow::Status::Failed;
        row_.failedPath = path;
        row_.failureClass = QString::fromUtf8(what);
        row_.reason = FromSystemBytes(reason);
        return row_;
    }
    BatchRow interrupted() {
        row_.status = BatchRow::Status::Interrupted;
        return row_;
    }
    // Only a run that may change formats names them, so other runs report as they always did.
    void formats(unsigned reformat, const std::string& before, const std::string& after) {
        if (reformat == 0)
            return;
        row_.formatBefore = QString::fromStdString(before);
        row_.formatAfter = QString::fromStdString(after);
    }
    void formats(unsigned reformat, const tga::Conversion& c, bool kept) {
        formats(reformat, tga::pixel_format_name(c.layout.header),
                tga::pixel_format_name(kept ? c.layout.header : c.format.header));
    }
    BatchRow done(BatchRow::Status status, std::uint64_t before, std::uint64_t after) {
        row_.status = status;
        row_.sizeBefore = static_cast<qint64>(before);
        row_.sizeAfter = static_cast<qint64>(after);
        return row_;
    }

private:
    BatchRow row_;
};

BatchRow::Status statusFor(std::uint64_t before, std::uint64_t after) {
    return after < before ? BatchRow::Status::Reduced : BatchRow::Status::NotSmaller;
}

// In place, a link is left as it is and what it points to is reduced.
std::string realPathOf(const std::string& path) {
    const std::string real = RealPath(path);
    return real.empty() ? path : real;
}

BatchRow dryRun(const ReduceJob& job, ReduceMode mode, const std::atomic<bool>& stop,
                unsigned reformat) {
    RowBuilder row(job);
    nconvert::InputFile source;
    if (!source.open(job.input.constData()))
        return row.failed(job.input, "cannot read", source.error_text());
    if (mode == ReduceMode::NewFile && nconvert::name_taken(job.output.constData()))
        return row.failed(job.output, "cannot write", "file already exists");
    CountingSink sink(stop);
    tga::Conversion conversion;
    if (const tga::Error e = tga::encode(source, sink, reformat, conversion)) {
        if (e.code == tga::ErrorCode::write_failed)
            return row.interrupted();
        return row.failed(job.input, tga::code_name(e.code), e.detail);
    }
    const auto status = statusFor(source.size(), sink.size());
    const bool kept = mode == ReduceMode::InPlace && status != BatchRow::Status::Reduced;
    row.formats(reformat, conversion, kept);
    if (kept)
        return row.done(BatchRow::Status::Kept, source.size(), source.size());
    return row.done(status, source.size(), sink.size());
}

// The converter's atomic output, given up as soon as the run is asked to stop, so a
// large file in flight does not hold the stop up and never appears half done.
class StoppableOutput final : public tga::ByteSink, public tga::ByteSource {
public:
    StoppableOutput(nconvert::AtomicOutput& output, const std::atomic<bool>& stop)
        : output_(output), stop_(stop) {}
    tga::Error write(std::span<const std::uint8_t> bytes) override {
        return stopped() ? kInterrupted : output_.write(bytes);
    }
    std::uint64_t size() const override { return output_.size(); }
    tga::Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
        return stopped() ? kInterrupted : output_.read_at(offset, out);
    }
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }

private:
    static constexpr tga::Error kInterrupted{tga::ErrorCode::write_failed, "interrupted"};
    nconvert::AtomicOutput& output_;
    const std::atomic<bool>& stop_;
};

// Another program saved the file while it was read when its size, time or identity moved.
bool changedSince(const char* path, const nconvert::FileFacts& original) {
    nconvert::FileFacts now;
    std::string error;
    return !nconvert::file_facts(path, now, error) || !now.same_content_as(original);
}

// A temporary of the batch's own naming, which a later run removes should this one be
// killed while it exists.
void nameTemporaries(nconvert::AtomicOutput& output) {
    output.name_temporaries(TemporaryPrefix(), kTemporarySuffix);
}

// What the converter's own file-to-file function does, step for step and with its codec,
// output and failure texts, so the bytes are the nconvert command's; besides, the output
// is not kept when the input changed while it was read (it would be a mix of two files)
// or when the run is asked to stop.
BatchRow toNewFile(const ReduceJob& job, const std::atomic<bool>& stop, unsigned reformat) {
    RowBuilder row(job);
    const char* input = job.input.constData();
    const char* outputPath = job.output.constData();
    nconvert::InputFile source;
    if (!source.open(input))
        return row.failed(job.input, "cannot read", source.error_text());
    nconvert::FileFacts original;
    if (std::string error; !nconvert::file_facts(input, original, error))
        return row.failed(job.input, "cannot read", error);
    if (nconvert::name_taken(outputPath))
        return row.failed(job.output, "cannot write", "file already exists");
    nconvert::AtomicOutput output;
    nameTemporaries(output);
    if (!output.create(outputPath))
        return row.failed(job.output, "cannot write", output.error_text());
    StoppableOutput sink(output, stop);
    tga::Conversion conversion;
    tga::Error e = tga::encode(source, sink, reformat, conversion);
    if (!e)
        e = tga::verify(source, sink, conversion);
    if (e) {
        output.discard();
        if (sink.stopped())
            return row.interrupted();
        if (e.code == tga::ErrorCode::write_failed)
            return row.failed(job.output, "cannot write",
                              nconvert::write_failure_reason(e, output.error_text()));
        return row.failed(job.input, tga::code_name(e.code), e.detail);
    }
    if (changedSince(input, original)) {
        output.discard();
        return row.failed(job.input, "cannot read", "changed while it was read; nothing written");
    }
    if (sink.stopped()) {
        output.discard();
        return row.interrupted();
    }
    const std::uint64_t written = output.size();
    if (!output.commit())
        return row.failed(job.output, "cannot write", output.error_text());
    row.formats(reformat, conversion, false);
    return row.done(statusFor(source.size(), written), source.size(), written);
}

BatchRow inPlace(const ReduceJob& job, const std::atomic<bool>& stop, unsigned reformat) {
    RowBuilder row(job);
    const std::string target = realPathOf(job.input.toStdString());
    nconvert::InputFile source;
    if (!source.open(target.c_str()))
        return row.failed(job.input, "cannot read", source.error_text());
    nconvert::FileFacts original;
    if (std::string error; !nconvert::file_facts(target.c_str(), original, error))
        return row.failed(job.input, "cannot read", error);
    nconvert::AtomicOutput output;
    nameTemporaries(output);
    if (!output.create(target.c_str()))
        return row.failed(job.input, "cannot write", output.error_text());
    StoppableOutput sink(output, stop);
    tga::Conversion conversion;
    tga::Error e = tga::encode(source, sink, reformat, conversion);
    if (!e)
        e = tga::verify(source, sink, conversion);
    if (e) {
        if (e.code != tga::ErrorCode::write_failed)
            return row.failed(job.input, tga::code_name(e.code), e.detail);
        if (sink.stopped())
            return row.interrupted();
        return row.failed(job.input, "cannot write",
                          nconvert::write_failure_reason(e, output.error_text()));
    }
    const std::uint64_t before = source.size();
    const std::uint64_t after = output.size();
    row.formats(reformat, conversion, after >= before);
    if (after >= before)
        return row.done(BatchRow::Status::Kept, before, before);
    // Another program may have saved the file while it was read: replacing it now would
    // throw that edit away.
    if (changedSince(target.c_str(), original))
        return row.failed(job.input, "cannot write", "changed while it was reduced; left as it is");
    if (sink.stopped())
        return row.interrupted();
    source.close();
    if (!output.replace(original)) {
        if (sink.stopped())
            return row.interrupted();
        return row.failed(job.input, "cannot write", output.error_text());
    }
    return row.done(BatchRow::Status::Reduced, before, after);
}

} // namespace

BatchRow ReduceFile(const ReduceJob& job, ReduceMode mode, bool dryRun_,
                    const std::atomic<bool>& stop, unsigned reformat) {
    try {
        if (dryRun_)
            return dryRun(job, mode, stop, reformat);
        return mode == ReduceMode::InPlace ? inPlace(job, stop, reformat)
                                           : toNewFile(job, stop, reformat);
    } catch (const std::bad_alloc&) {
        // As the converter reports it: everything the attempt held is released by now.
        return RowBuilder(job).failed(job.input, "internal error", "out of memory");
    }
}

} // namespace tarnwick::batch
