#pragma once

// Builds TGA files in memory for the tests, and decodes them again with a deliberately plain
// whole-file reader that shares no code with the converter.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tga_test {

using Bytes = std::vector<std::uint8_t>;

enum class Packing {
    raw,
    rle_per_row,     // packets end at each row, as every writer since TGA 2.0 does
    rle_across_rows, // one packet stream over the whole image, as TGA 1.0 writers did
};

struct DeveloperField {
    std::uint16_t tag = 0;
    Bytes data;
};

struct TgaFile {
    std::uint8_t image_class = 2; // 1 colour-mapped, 2 true-colour, 3 grayscale
    unsigned pixel_bits = 24;
    std::uint16_t width = 4;
    std::uint16_t height = 3;
    std::uint8_t descriptor = 0; // origin bits and attribute bits, copied as they are
    Packing packing = Packing::raw;
    Bytes image_id;
    bool colour_map = false;
    std::uint16_t cmap_first = 0;
    std::uint16_t cmap_length = 0;
    std::uint8_t cmap_bits = 24;
    Bytes pixels; // width * height * bytes per pixel, stored order

    // What follows the pixel data. Offsets are filled in by build().
    Bytes gap_after_pixels; // bytes no area claims, to check they survive in place
    bool footer = false;
    bool extension_area = false;
    bool scan_line_table = false;
    bool postage_stamp = false;
    bool colour_correction = false;
    std::vector<DeveloperField> developer_fields;
};

unsigned bytes_per_pixel(unsigned bits);

// Deterministic pixels with runs of several lengths (1 to 300) and plain noise, so every
// packet kind and the 128-pixel limit occur.
Bytes textured_pixels(std::uint16_t width, std::uint16_t height, unsigned pixel_bytes,
                      std::uint32_t seed);

Bytes build(const TgaFile& f);

struct Decoded {
    std::string error; // empty when decoding succeeded
    Bytes pixels;
    std::uint64_t pixel_end = 0;
    bool packets_cross_rows = false;
    std::vector<std::uint64_t> row_starts; // offset where each row's first packet begins
};

Decoded reference_decode(const Bytes& file);

// Offsets read back from a file's footer and extension area (0 when absent).
struct Tail {
    bool footer = false;
    std::uint32_t extension = 0;
    std::uint32_t developer = 0;
    std::uint32_t colour_correction = 0;
    std::uint32_t postage_stamp = 0;
    std::uint32_t scan_lines = 0;
};
Tail read_tail(const Bytes& file);

std::uint32_t u32_at(const Bytes& b, std::uint64_t at);
std::uint16_t u16_at(const Bytes& b, std::uint64_t at);

Bytes read_file(const std::string& path);

} // namespace tga_test
