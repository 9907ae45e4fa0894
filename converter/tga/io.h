#pragma once

#include "tga/error.h"

#include <cstdint>
#include <span>

namespace tga {

// Random access to the input (or to our own output, when verifying). Files and memory
// both fit behind it, so the codec never sees the platform's file API.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `out` completely from `offset` or fails: truncated past the end, read_failed on I/O.
    virtual Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual Error write(std::span<const std::uint8_t> bytes) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    Error read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// Sequential reads through a caller-owned buffer: one read_at per buffer fill, so a large
// image costs few system calls and memory stays at the buffer's size.
class BufferedReader {
public:
    BufferedReader(ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer);

    Error read(std::uint8_t* out, std::size_t count);
    // Points at the next `count` bytes inside the buffer (moving what is left to its front
    // and refilling when they straddle its end) and consumes them. `count` must not exceed
    // the buffer's size. The view lasts until the next call.
    Error view(std::size_t count, const std::uint8_t*& out);
    Error read_byte(std::uint8_t& out) {
        if (pos_ == end_) {
            if (auto e = refill())
                return e;
        }
        out = buffer_[pos_++];
        return no_error();
    }
    std::uint64_t position() const { return base_ + pos_; }

private:
    Error refill();

    ByteSource& source_;
    std::span<std::uint8_t> buffer_;
    std::uint64_t base_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

class BufferedWriter {
public:
    BufferedWriter(ByteSink& sink, std::uint64_t start_position, std::span<std::uint8_t> buffer)
        : sink_(sink), buffer_(buffer), position_(start_position) {}

    Error write(const std::uint8_t* bytes, std::size_t count);
    // Room for `count` bytes written in place, then committed with `advance`.
    Error reserve(std::size_t count, std::uint8_t*& out);
    void advance(std::size_t count) {
        used_ += count;
        position_ += count;
    }
    Error flush();
    std::uint64_t position() const { return position_; }

private:
    ByteSink& sink_;
    std::span<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    std::uint64_t position_;
};

} // namespace tga
