#include "tga/row_decoder.h"

#include <algorithm>
#include <cstring>

namespace tga {
namespace {

void fill_run(std::uint8_t* out, const std::uint8_t* pixel, unsigned pixel_bytes,
              std::uint32_t count) {
    if (pixel_bytes == 1) {
        std::memset(out, pixel[0], count);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i, out += pixel_bytes)
        std::memcpy(out, pixel, pixel_bytes);
}

} // namespace

RowDecoder::RowDecoder(BufferedReader& reader, unsigned pixel_bytes, std::uint32_t width, bool rle,
                       bool packets_may_cross_rows)
    : reader_(reader), pixel_bytes_(pixel_bytes), width_(width), rle_(rle),
      may_cross_(packets_may_cross_rows) {}

Error RowDecoder::next_row(std::uint8_t* row) {
    if (!rle_)
        return reader_.read(row, std::size_t{width_} * pixel_bytes_);

    std::uint32_t x = 0;
    while (x < width_) {
        if (pending_ == 0) {
            std::uint8_t packet;
            if (auto e = reader_.read_byte(packet))
                return e;
            pending_is_run_ = (packet & 0x80) != 0;
            pending_ = (packet & 0x7fu) + 1;
            if (!may_cross_ && pending_ > width_ - x)
                return malformed("RLE packet crosses a scan line");
            if (pending_is_run_) {
                if (auto e = reader_.read(run_pixel_, pixel_bytes_))
                    return e;
            }
        }
        const std::uint32_t take = std::min(pending_, width_ - x);
        std::uint8_t* out = row + std::size_t{x} * pixel_bytes_;
        if (pending_is_run_) {
            fill_run(out, run_pixel_, pixel_bytes_, take);
        } else if (auto e = reader_.read(out, std::size_t{take} * pixel_bytes_)) {
            return e;
        }
        pending_ -= take;
        x += take;
    }
    return no_error();
}

Error RowDecoder::finish() const {
    if (pending_ != 0)
        return malformed("RLE packet runs past the last pixel");
    return no_error();
}

} // namespace tga
