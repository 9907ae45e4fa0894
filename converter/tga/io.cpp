/*
 * Gives the codec byte access: MemorySource answers random reads from a span, BufferedReader turns
 * any ByteSource into sequential reads through a caller's buffer, and BufferedWriter collects
 * output in a caller's buffer and passes it to a ByteSink when full or on flush. In the reader,
 * base_ is the file position of buffer_[0] and pos_..end_ are the unread bytes; a refill or
 * compaction rewrites the buffer, so a pointer from an earlier view goes stale.
 */
#include "tga/io.h"

#include <algorithm>
#include <cstring>

namespace tga {

Error MemorySource::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    // Compared by subtraction so that offset plus size cannot overflow; an empty read at exactly
    // the end succeeds.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset)
        return truncated("file ends early");
    if (!out.empty())
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return no_error();
}

BufferedReader::BufferedReader(ByteSource& source, std::uint64_t offset,
                               std::span<std::uint8_t> buffer)
    : source_(source), buffer_(buffer), base_(offset) {}

Error BufferedReader::refill() {
    // Only reached with every buffered byte consumed (pos_ == end_), so the whole buffer moves on:
    // a 64 KiB buffer on a 100 KiB file, from base 0, reads 65536 bytes and then 36864.
    base_ += end_;
    pos_ = end_ = 0;
    const std::uint64_t size = source_.size();
    if (base_ >= size)
        return truncated("file ends inside the pixel data");
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size - base_));
    if (auto e = source_.read_at(base_, buffer_.first(want)))
        return e;
    end_ = want;
    return no_error();
}

Error BufferedReader::read(std::uint8_t* out, std::size_t count) {
    while (count > 0) {
        if (pos_ == end_) {
            if (auto e = refill())
                return e;
        }
        const std::size_t take = std::min(count, end_ - pos_);
        std::memcpy(out, buffer_.data() + pos_, take);
        pos_ += take;
        out += take;
        count -= take;
    }
    return no_error();
}

Error BufferedReader::view(std::size_t count, const std::uint8_t*& out) {
    if (end_ - pos_ < count) {
        if (count > buffer_.size())
            return {ErrorCode::read_failed, "internal: read buffer too small"};
        // Compaction keeps base_ equal to the position of buffer_[0]: buffer 8, pos 6, end 8,
        // count 4 moves 2 bytes to the front and reads up to 6 more.
        const std::size_t kept = end_ - pos_;
        std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
        base_ += pos_;
        pos_ = 0;
        end_ = kept;
        const std::uint64_t size = source_.size();
        const std::uint64_t next = base_ + end_;
        const std::uint64_t want = std::min<std::uint64_t>(buffer_.size() - end_, size - next);
        if (end_ + want < count)
            return truncated("file ends inside the pixel data");
        if (auto e = source_.read_at(next, buffer_.subspan(end_, static_cast<std::size_t>(want))))
            return e;
        end_ += static_cast<std::size_t>(want);
    }
    out = buffer_.data() + pos_;
    pos_ += count;
    return no_error();
}

Error BufferedWriter::flush() {
    if (used_ == 0)
        return no_error();
    const std::size_t n = used_;
    // used_ is cleared before the sink is called, so a failed write does not leave those bytes
    // buffered.
    used_ = 0;
    return sink_.write(buffer_.first(n));
}

Error BufferedWriter::reserve(std::size_t count, std::uint8_t*& out) {
    if (buffer_.size() - used_ < count) {
        if (auto e = flush())
            return e;
    }
    if (buffer_.size() < count)
        return {ErrorCode::write_failed, "internal: write buffer too small"};
    out = buffer_.data() + used_;
    return no_error();
}

Error BufferedWriter::write(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        if (used_ == buffer_.size()) {
            if (auto e = flush())
                return e;
        }
        const std::size_t take = std::min(count, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes, take);
        used_ += take;
        position_ += take;
        bytes += take;
        count -= take;
    }
    return no_error();
}

} // namespace tga
