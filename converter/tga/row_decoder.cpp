#include "tga/row_decoder.h"

#include <algorithm>
#include <cstring>

namespace tga {
namespace {

// Writes `count` copies of one pixel. Long runs double what is already written, so every
// pixel size fills at memcpy speed.
void fill_run(std::uint8_t* out, const std::uint8_t* pixel, unsigned pixel_bytes,
              std::uint32_t count) {
    if (pixel_bytes == 1) {
        std::memset(out, pixel[0], count);
        return;
    }
    const std::size_t total = std::size_t{count} * pixel_bytes;
    if (count <= 8) {
        for (std::size_t i = 0; i < total; i += pixel_bytes)
            std::memcpy(out + i, pixel, pixel_bytes);
        return;
    }
    for (std::size_t i = 0; i < 8 * std::size_t{pixel_bytes}; i += pixel_bytes)
        std::memcpy(out + i, pixel, pixel_bytes);
    std::size_t done = 8 * std::size_t{pixel_bytes};
    while (done < total) {
        const std::size_t n = std::min(done, total - done);
        std::memcpy(out + done, out, n);
        done += n;
    }
}

} // namespace

RowDecoder::RowDecoder(BufferedReader& reader, unsigned pixel_bytes, std::uint32_t width, bool rle,
                       std::span<std::uint8_t> row_buffer)
    : reader_(reader), pixel_bytes_(pixel_bytes), width_(width), rle_(rle), row_(row_buffer) {}

Error RowDecoder::next_row(const std::uint8_t*& row) {
    if (!rle_)
        return reader_.view(std::size_t{width_} * pixel_bytes_, row);

    std::uint8_t* const out_row = row_.data();
    std::uint32_t x = 0;
    while (x < width_) {
        if (pending_ == 0) {
            std::uint8_t packet;
            if (auto e = reader_.read_byte(packet))
                return e;
            pending_is_run_ = (packet & 0x80) != 0;
            pending_ = (packet & 0x7fu) + 1;
            if (pending_is_run_) {
                if (auto e = reader_.read(run_pixel_, pixel_bytes_))
                    return e;
            }
        }
        const std::uint32_t take = std::min(pending_, width_ - x);
        std::uint8_t* out = out_row + std::size_t{x} * pixel_bytes_;
        if (pending_is_run_) {
            fill_run(out, run_pixel_, pixel_bytes_, take);
        } else if (auto e = reader_.read(out, std::size_t{take} * pixel_bytes_)) {
            return e;
        }
        pending_ -= take;
        x += take;
    }
    row = out_row;
    return no_error();
}

Error RowDecoder::finish() const {
    if (pending_ != 0)
        return malformed("RLE packet runs past the last pixel");
    return no_error();
}

bool packets_match_row(std::span<const std::uint8_t> packets, unsigned pb, std::uint32_t width,
                       const std::uint8_t* row) {
    std::size_t pos = 0;
    std::uint32_t x = 0;
    while (x < width) {
        if (pos >= packets.size())
            return false;
        const std::uint8_t header = packets[pos++];
        const std::uint32_t count = (header & 0x7fu) + 1;
        if (count > width - x)
            return false;
        const bool run = (header & 0x80) != 0;
        const std::size_t bytes = run ? pb : std::size_t{count} * pb;
        if (packets.size() - pos < bytes)
            return false;
        const std::uint8_t* in = row + std::size_t{x} * pb;
        if (std::memcmp(in, &packets[pos], bytes) != 0)
            return false;
        // Every pixel of a run equals its predecessor: one overlapping comparison.
        if (run && count > 1 && std::memcmp(in + pb, in, std::size_t{count - 1} * pb) != 0)
            return false;
        pos += bytes;
        x += count;
    }
    return pos == packets.size();
}

bool packets_fill_row(std::span<const std::uint8_t> packets, unsigned pb, std::uint32_t width) {
    std::size_t pos = 0;
    std::uint32_t x = 0;
    while (x < width) {
        if (pos >= packets.size())
            return false;
        const std::uint8_t header = packets[pos++];
        const std::uint32_t count = (header & 0x7fu) + 1;
        if (count > width - x)
            return false;
        const std::size_t bytes = (header & 0x80) ? pb : std::size_t{count} * pb;
        if (packets.size() - pos < bytes)
            return false;
        pos += bytes;
        x += count;
    }
    return pos == packets.size();
}

} // namespace tga
