#include "batch/ReduceFile.h"

#include "batch/StagedOutput.h"
#include "convert_file.h"
#include "file_io.h"
#include "tga/converter.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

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
    explicit RowBuilder(const ReduceJob& job) {
        row_.file.input = job.input;
        row_.file.workingFile = job.output;
    }

    BatchRow failed(const QString& path, const char* what, const std::string& reason) {
        row_.status = BatchRow::Status::Failed;
        row_.failedPath = path;
        row_.failureClass = QString::fromUtf8(what);
        row_.reason = QString::fromLocal8Bit(reason.c_str());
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
        row_.file.sizeBefore = static_cast<qint64>(before);
        row_.file.sizeAfter = static_cast<qint64>(after);
        return row_;
    }

private:
    BatchRow row_;
};

BatchRow::Status statusFor(std::uint64_t before, std::uint64_t after) {
    return after < before ? BatchRow::Status::Reduced : BatchRow::Status::NotSmaller;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// In place, a link is left as it is and what it points to is reduced.
std::string realPathOf(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

BatchRow codecFailure(RowBuilder& row, const tga::Error& e, const QString& path,
                      const StagedOutput& staged) {
    if (e.code == tga::ErrorCode::write_failed) {
        if (staged.stopped())
            return row.interrupted();
        return row.failed(path, "cannot write", staged.error_text());
    }
    return row.failed(path, tga::code_name(e.code), e.detail);
}

BatchRow dryRun(const ReduceJob& job, ReduceMode mode, const std::atomic<bool>& stop,
                unsigned reformat) {
    RowBuilder row(job);
    const QByteArray input = QFile::encodeName(job.input);
    nconvert::InputFile source;
    if (!source.open(input.constData()))
        return row.failed(job.input, "cannot read", source.error_text());
    if (mode == ReduceMode::NewFile && nconvert::name_taken(QFile::encodeName(job.output)))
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

// The converter's own file-to-file function: the same bytes, checks, failure classes and
// atomic output as the nconvert command, by construction.
BatchRow toNewFile(const ReduceJob& job, unsigned reformat) {
    RowBuilder row(job);
    const nconvert::FileOutcome outcome =
        nconvert::convert_file(QFile::encodeName(job.input).constData(),
                               QFile::encodeName(job.output).constData(), reformat);
    if (!outcome.ok())
        return row.failed(QFile::decodeName(outcome.file.c_str()), outcome.what.c_str(),
                          outcome.detail);
    row.formats(reformat, outcome.format_before, outcome.format_after);
    return row.done(statusFor(outcome.input_size, outcome.output_size), outcome.input_size,
                    outcome.output_size);
}

BatchRow inPlace(const ReduceJob& job, const std::atomic<bool>& stop, unsigned reformat) {
    RowBuilder row(job);
    const std::string target = realPathOf(QFile::encodeName(job.input).toStdString());
    nconvert::InputFile source;
    if (!source.open(target.c_str()))
        return row.failed(job.input, "cannot read", source.error_text());
    struct stat original {};
    if (::stat(target.c_str(), &original) != 0)
        return row.failed(job.input, "cannot read", std::strerror(errno));
    StagedOutput staged(stop);
    if (!staged.create(folderOf(target)))
        return row.failed(job.input, "cannot write", staged.error_text());
    tga::Conversion conversion;
    tga::Error e = tga::encode(source, staged, reformat, conversion);
    if (!e)
        e = tga::verify(source, staged, conversion);
    if (e)
        return codecFailure(row, e, job.input, staged);
    const std::uint64_t before = source.size();
    const std::uint64_t after = staged.size();
    row.formats(reformat, conversion, after >= before);
    if (after >= before)
        return row.done(BatchRow::Status::Kept, before, before);
    // Another program may have saved the file while it was read: replacing it now would
    // throw that edit away.
    struct stat now {};
    if (::stat(target.c_str(), &now) != 0 || now.st_dev != original.st_dev ||
        now.st_ino != original.st_ino || now.st_size != original.st_size ||
        now.st_mtim.tv_sec != original.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != original.st_mtim.tv_nsec)
        return row.failed(job.input, "cannot write", "changed while it was reduced; left as it is");
    if (!staged.replace(target, original)) {
        if (staged.stopped())
            return row.interrupted();
        return row.failed(job.input, "cannot write", staged.error_text());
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
                                           : toNewFile(job, reformat);
    } catch (const std::bad_alloc&) {
        // As the converter reports it: everything the attempt held is released by now.
        return RowBuilder(job).failed(job.input, "internal error", "out of memory");
    }
}
