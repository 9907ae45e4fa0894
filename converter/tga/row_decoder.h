#pragma once

#include "tga/error.h"
#include "tga/io.h"

#include <cstdint>

namespace tga {

// Produces the image's rows in stored order from raw or run-length-encoded pixel data.
// Packets that cross scan lines (allowed by TGA 1.0 writers) are carried over to the next
// row unless `packets_may_cross_rows` is false, which is how our own output is checked.
class RowDecoder {
public:
    RowDecoder(BufferedReader& reader, unsigned pixel_bytes, std::uint32_t width, bool rle,
               bool packets_may_cross_rows);

    // `row` must hold width * pixel_bytes bytes.
    Error next_row(std::uint8_t* row);
    // After the last row: a packet that still has pixels left describes pixels past the image.
    Error finish() const;

private:
    BufferedReader& reader_;
    unsigned pixel_bytes_;
    std::uint32_t width_;
    bool rle_;
    bool may_cross_;
    bool pending_is_run_ = false;
    std::uint32_t pending_ = 0; // pixels of the current packet not yet delivered
    std::uint8_t run_pixel_[4] = {};
};

} // namespace tga
