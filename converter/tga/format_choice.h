#pragma once

#include "tga/colour_index.h"
#include "tga/error.h"
#include "tga/header.h"
#include "tga/io.h"
#include "tga/rgba.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tga {

// Which other pixel formats a conversion may write, as flags. Some engines read only some
// TGA types, so none is ever chosen unless asked for.
enum ReformatKind : unsigned {
    reformat_none = 0,
    reformat_alpha = 1,   // 24-bit true colour when every alpha is 255
    reformat_gray = 2,    // 8-bit gray when every pixel is opaque with R = G = B
    reformat_palette = 4, // 8-bit indices into a 24-bit map of an opaque image's <= 256 colours
    // The same with a 32-bit map, for an image of <= 256 colours whose alpha is not 255
    // everywhere. Pillow (at least up to 9.4) reads no 32-bit map, so it is never a default.
    reformat_palette_alpha = 8,
    // What Pillow, ImageMagick and stb_image all read back.
    reformat_default = reformat_alpha | reformat_gray | reformat_palette,
};

enum class TargetFormat : std::uint8_t { own, true_colour_24, gray_8, mapped_24, mapped_32 };

// The format a conversion writes, with what it needs to write it.
struct FormatChoice {
    TargetFormat target = TargetFormat::own;
    std::array<std::uint8_t, header_size> header{}; // the output's, type byte included
    std::vector<std::uint8_t> colour_map;           // the output's map, for mapped targets
    std::vector<Rgba> palette;                      // the same map by index
    int attributes_type = -1; // the extension area's new attributes type, or -1: kept
};

// Reads the input once and finds the smallest representation of its pixels among its own
// format and those `kinds` allow, each sized by its exact minimal RLE. Another format is
// considered only when every reader would decode it to the very RGBA pixels of the input:
// formats readers disagree on (see RgbaReader) and map indices outside the map keep the own
// format; alpha that is not 255 everywhere keeps it too, unless a 32-bit map may hold it and
// the input declares that alpha (descriptor alpha bits, and an attributes type of 3 or more
// where there is one). A file with a postage stamp, which is stored in the image's format
// and would have to be rewritten in the middle of the areas after the pixels, keeps its
// format. Ties keep the own format.
Error choose_format(ByteSource& input, unsigned kinds, FormatChoice& choice);

// What kind of pixels a header declares, for reports: "true-colour 32-bit",
// "colour-mapped 8-bit, 32-bit map", "grayscale 8-bit". Compression is not part of it.
std::string pixel_format_name(std::span<const std::uint8_t, header_size> header);

// Writes RGBA pixels as the target format stores them.
class TargetRow {
public:
    explicit TargetRow(const FormatChoice& choice);
    unsigned pixel_bytes() const { return pixel_bytes_; }
    // False when a colour is not in the map (the image is not the one the choice was made for).
    bool write(const Rgba* pixels, std::uint32_t width, std::uint8_t* out) const;

private:
    TargetFormat target_;
    unsigned pixel_bytes_;
    ColourIndex index_;
};

} // namespace tga
