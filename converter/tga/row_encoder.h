#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tga {

// Encodes one scan line as the shortest possible sequence of RLE packets.
//
// Packets never leave the row. Cost of a packet: raw, 1 + n * pixel_bytes for n distinct-or-not
// pixels; run, 1 + pixel_bytes for n equal pixels; 1 <= n <= 128. Runs of 2 to 128 equal
// pixels (3 to 128 for one-byte pixels) are always one run packet in some shortest encoding,
// so they cut the row into stretches solved on their own: most in closed form, the rest by
// dynamic programming over the stretch's prefixes. Because the best cost of a prefix never
// decreases as the prefix grows, the best run ending at pixel i starts as far back as the
// equal pixels allow; the best raw packet ending at i comes from a sliding-window minimum
// over the last 128 prefixes. Both are O(1) per pixel, so a row costs O(width).
class RowEncoder {
public:
    static constexpr std::uint32_t max_packet_pixels = 128;

    // The all-raw encoding is always possible, so the optimum never exceeds it.
    static std::size_t max_encoded_size(std::uint32_t width, unsigned pixel_bytes) {
        return std::size_t{width} * pixel_bytes +
               (width + max_packet_pixels - 1) / max_packet_pixels;
    }

    // Sizes the working arrays once; encode() then never allocates.
    explicit RowEncoder(std::uint32_t max_width);

    // Writes the packets for `width` pixels of `pixel_bytes` (1 to 4) bytes each to `out`,
    // which must hold max_encoded_size(width, pixel_bytes). Returns the bytes written.
    std::size_t encode(const std::uint8_t* row, std::uint32_t width, unsigned pixel_bytes,
                       std::uint8_t* out);

private:
    std::uint32_t max_width_;
    std::vector<std::int32_t> cost_;   // best size of the first i pixels
    std::vector<std::uint8_t> choice_; // last packet of that best: run bit | (length - 1)
    std::vector<std::uint32_t> packet_ends_;
    std::vector<std::uint64_t> equal_; // bit k: pixel k equals pixel k + 1
};

} // namespace tga
