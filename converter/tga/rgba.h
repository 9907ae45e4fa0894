#pragma once

#include "tga/error.h"
#include "tga/header.h"
#include "tga/io.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tga {

// One pixel as every reader sees it: red in the low byte, then green, blue and alpha.
using Rgba = std::uint32_t;

inline constexpr Rgba rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return Rgba{r} | Rgba{g} << 8 | Rgba{b} << 16 | Rgba{a} << 24;
}
inline constexpr std::uint8_t red(Rgba p) {
    return static_cast<std::uint8_t>(p);
}
inline constexpr std::uint8_t green(Rgba p) {
    return static_cast<std::uint8_t>(p >> 8);
}
inline constexpr std::uint8_t blue(Rgba p) {
    return static_cast<std::uint8_t>(p >> 16);
}
inline constexpr std::uint8_t alpha(Rgba p) {
    return static_cast<std::uint8_t>(p >> 24);
}

// Turns stored pixels into RGBA, for the pixel formats whose colours the common readers
// (Pillow, ImageMagick, stb_image) agree on: 8-bit gray, 24- and 32-bit true colour, and 8-
// or 16-bit indices into a map of 24- or 32-bit entries that starts at entry 0. Left out,
// because readers show them differently: 15- and 16-bit colours (five bits are widened to
// eight in different ways), 16-bit gray (ImageMagick does not read it as gray and alpha),
// and maps whose first entry is not 0 (stb_image skips bytes instead).
class RgbaReader {
public:
    // unsupported when the image's format is not one of the above.
    Error open(ByteSource& source, const Layout& layout);
    // The same with the colour map's bytes at hand (ignored when the image has no map).
    Error open(const Layout& layout, std::span<const std::uint8_t> map_bytes);

    // Whether the stored pixels carry an alpha channel (32-bit colour or map entries).
    bool has_alpha() const { return has_alpha_; }

    // False when a colour-map index lies outside the map: such a pixel has no colour to keep.
    bool convert(const std::uint8_t* row, std::uint32_t width, Rgba* out) const;

private:
    enum class Kind { gray8, bgr24, bgra32, mapped8, mapped16 };
    Kind kind_ = Kind::bgr24;
    bool has_alpha_ = false;
    std::vector<Rgba> map_;
};

} // namespace tga
