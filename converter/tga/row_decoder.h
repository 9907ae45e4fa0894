#pragma once

#include "tga/error.h"
#include "tga/io.h"

#include <cstdint>
#include <span>

namespace tga {

// Produces the image's rows in stored order from raw or run-length-encoded pixel data.
// Packets that cross scan lines (TGA 1.0 writers made them) are carried over to the next row.
class RowDecoder {
public:
    // `row_buffer` holds width * pixel_bytes bytes; RLE rows are decoded into it, raw rows
    // are handed out in place from the reader's buffer.
    RowDecoder(BufferedReader& reader, unsigned pixel_bytes, std::uint32_t width, bool rle,
               std::span<std::uint8_t> row_buffer);

    // Points `row` at the next row, valid until the next call.
    Error next_row(const std::uint8_t*& row);
    // After the last row: a packet that still has pixels left describes pixels past the image.
    Error finish() const;

private:
    BufferedReader& reader_;
    unsigned pixel_bytes_;
    std::uint32_t width_;
    bool rle_;
    std::span<std::uint8_t> row_;
    bool pending_is_run_ = false;
    std::uint32_t pending_ = 0; // pixels of the current packet not yet delivered
    std::uint8_t run_pixel_[4] = {};
};

// Whether one row's packets, held in memory, decode to exactly `row` (width pixels): no
// packet may leave the row and no byte may be left over. Runs are checked against the row
// in place rather than expanded, so this costs about one read of the row.
bool packets_match_row(std::span<const std::uint8_t> packets, unsigned pixel_bytes,
                       std::uint32_t width, const std::uint8_t* row);

} // namespace tga
