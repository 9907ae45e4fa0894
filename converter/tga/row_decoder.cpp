/*
 * Reads pixel rows for the re-encoder and checks encoded rows against them. RowDecoder hands raw
 * rows out in place through BufferedReader::view and expands RLE packets into its own row buffer,
 * keeping the current packet's remaining count and run pixel between calls so a packet can span
 * rows. packets_match_row walks one row's packets in memory against a decoded row without
 * expanding runs.
 */
#include "tga/row_decoder.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Each copy takes at most what is already written, so source and destination never overlap,
    // and stays a whole number of pixels: 3-byte pixels, count 20, seed 24 bytes, then copy 24,
    // then 12, for 60.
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
    // The reader's buffer must hold a whole row, width * pixel_bytes bytes, or view reports an
    // internal error.
    if (!rle_)
        return reader_.view(std::size_t{width_} * pixel_bytes_, row);

    std::uint8_t* const out_row = row_.data();
    std::uint32_t x = 0;
    while (x < width_) {
        if (pending_ == 0) {
            std::uint8_t packet;
            if (auto e = reader_.read_byte(packet))
                return e;
            // A header's high bit marks a run; the low seven bits hold the pixel count minus one,
            // so 1 to 128 pixels.
            pending_is_run_ = (packet & 0x80) != 0;
            pending_ = (packet & 0x7fu) + 1;
            if (pending_is_run_) {
                // The run's one pixel is read once into run_pixel_, which holds at most 4 bytes,
                // and reused for every row the packet covers.
                if (auto e = reader_.read(run_pixel_, pixel_bytes_))
                    return e;
            }
        }
        // A packet longer than the rest of the row leaves pending_ for the next call: width 100
        // and a 128-pixel run at x = 0 give 100 pixels now and 28 then.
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

namespace {

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// memcmp(a, b, n) == 0 for the short spans a packet holds, without a call: most packets of
// a texture are a few pixels long. The spans may overlap (a run is checked against itself
// shifted by one pixel).
inline bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    if (n > 256)
        return std::memcmp(a, b, n) == 0;
#if defined(__SSE2__)
    if (n >= 16) {
        auto load = [](const std::uint8_t* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        // The last 16 bytes are compared first, then whole blocks from the start; for n = 20 the
        // blocks 4..19 and 0..15 overlap and cover every byte.
        __m128i same = _mm_cmpeq_epi8(load(a + n - 16), load(b + n - 16));
        for (std::size_t i = 0; i + 16 < n; i += 16)
            same = _mm_and_si128(same, _mm_cmpeq_epi8(load(a + i), load(b + i)));
        return _mm_movemask_epi8(same) == 0xffff;
    }
#endif
    if (n >= 8) {
        std::uint64_t diff = load64(a + n - 8) ^ load64(b + n - 8);
        for (std::size_t i = 0; i + 8 < n; i += 8)
            diff |= load64(a + i) ^ load64(b + i);
        return diff == 0;
    }
    // Two four-byte loads, one from each end, cover any n from 4 to 8: n = 6 compares bytes 0..3
    // and 2..5.
    if (n >= 4)
        return ((load32(a) ^ load32(b)) | (load32(a + n - 4) ^ load32(b + n - 4))) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

template <unsigned B>
bool match_row(std::span<const std::uint8_t> packets, std::uint32_t width,
               const std::uint8_t* row) {
    std::size_t pos = 0;
    std::uint32_t x = 0;
    while (x < width) {
        if (pos >= packets.size())
            return false;
        const std::uint8_t header = packets[pos++];
        const std::uint32_t count = (header & 0x7fu) + 1;
        // A packet that would run past the row's last pixel cannot be this row's encoding.
        if (count > width - x)
            return false;
        const std::uint8_t* in = row + std::size_t{x} * B;
        if (header & 0x80) {
            // The packet's pixel must equal the run's first pixel in the row; the shifted
            // comparison then ties the rest, so for B = 2 and count 3, bytes 2..5 are checked
            // against 0..3.
            if (packets.size() - pos < B || std::memcmp(in, &packets[pos], B) != 0)
                return false;
            // Every pixel of a run equals its predecessor: one overlapping comparison.
            if (count > 1 && !same_bytes(in + B, in, std::size_t{count - 1} * B))
                return false;
            pos += B;
        } else {
            const std::size_t bytes = std::size_t{count} * B;
            if (packets.size() - pos < bytes || !same_bytes(in, &packets[pos], bytes))
                return false;
            pos += bytes;
        }
        x += count;
    }
    // Bytes left after the last pixel also fail the match.
    return pos == packets.size();
}

} // namespace

bool packets_match_row(std::span<const std::uint8_t> packets, unsigned pb, std::uint32_t width,
                       const std::uint8_t* row) {
    switch (pb) {
    case 1:
        return match_row<1>(packets, width, row);
    case 2:
        return match_row<2>(packets, width, row);
    case 3:
        return match_row<3>(packets, width, row);
    case 4:
        return match_row<4>(packets, width, row);
    default:
        // Only pixel sizes 1 to 4 are instantiated; any other size reports no match.
        return false;
    }
}

} // namespace tga
