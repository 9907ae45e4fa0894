#pragma once

#include "tga/error.h"

#include <array>
#include <cstdint>
#include <span>

namespace tga {

inline constexpr std::size_t header_size = 18;

inline std::uint16_t load_u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t load_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void store_u32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Everything the re-encoder needs to know before touching pixel data, validated against the
// file's size so that no later step allocates or loops on a size the file cannot back.
struct Layout {
    std::array<std::uint8_t, header_size> header{}; // as stored, copied to the output
    std::uint8_t image_type = 0;
    std::uint8_t rle_image_type = 0; // what the output declares
    bool input_is_rle = false;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    unsigned pixel_bytes = 0;            // pixels are opaque groups of this many bytes
    std::uint64_t pixel_data_offset = 0; // after header, image ID and colour map
    std::uint64_t row_bytes = 0;
};

// The order of checks fixes which error a file with several faults reports:
// short header, image type, colour-map type, dimensions, depth, colour-map presence,
// then whether the file is long enough for what the header declares.
Error read_layout(std::span<const std::uint8_t> header_bytes, std::uint64_t file_size, Layout& out);

} // namespace tga
