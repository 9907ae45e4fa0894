/*
 * Produces game-like texture pixels purely from their coordinates, so any row can be made on its
 * own and in any order. pixel picks one value per position by Kind, using the coordinate hash or a
 * trig formula. make_row packs those values into the texture's byte width, converting to 16-bit
 * A1R5G5B5 first for 16-bit true colour. write_tga streams the header, an optional palette, the
 * rows and a footer, holding just one row at a time.
 */
#include "texture_generator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace texture {
namespace {

// Mixes the coordinates and a salt with multiplies and xor-shifts. It is deterministic, so every
// run yields identical textures, and each Kind uses its own salt so their patterns are unrelated.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
    std::uint32_t h = x * 0x9e3779b1u ^ (y + salt) * 0x85ebca77u;
    h ^= h >> 15;
    h *= 0xc2b2ae3du;
    return h ^ (h >> 13);
}

// Stores the low pb bytes of value little-endian and drops the rest, so a 24-bit pixel loses the
// alpha byte of a BGRA value.
void put(std::uint8_t* px, unsigned pb, std::uint32_t value) {
    for (unsigned b = 0; b < pb; ++b)
        px[b] = static_cast<std::uint8_t>(value >> (8 * b));
}

// BGRA, like the file stores it.
std::uint32_t bgra(unsigned r, unsigned g, unsigned b, unsigned a) {
    // Each channel is masked to 8 bits, so an oversized sum wraps within its own channel instead
    // of spilling into the next one: 300 becomes 44.
    return (b & 255) | (g & 255) << 8 | (r & 255) << 16 | (a & 255) << 24;
}

// Keeps the top five bits of each channel, so r = 255 becomes 31 at bits 10 to 14. Bit 15 carries
// the one-bit alpha.
std::uint32_t pack16(unsigned r, unsigned g, unsigned b, bool alpha) {
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3) | (alpha ? 0x8000u : 0);
}

// Returns BGRA for the colour kinds, a palette index for tiles, a gray level for mask and a
// gray/alpha byte pair for font.
std::uint32_t pixel(const Texture& t, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t w = t.width, h = t.height;
    switch (t.kind) {
    case Kind::sprite: {
        // Blobs on a transparent ground, shaded in bands with a little dither.
        const std::uint32_t cell = 64;
        // cx and cy run from -32 to 31 around the cell centre, and the radius stays between 12 and
        // 29, so a blob never crosses into the next cell.
        const int cx = static_cast<int>(x % cell) - 32, cy = static_cast<int>(y % cell) - 32;
        const std::uint32_t id = hash(x / cell, y / cell, 1);
        const int radius = 12 + static_cast<int>(id % 18);
        if (cx * cx + cy * cy > radius * radius)
            return 0;
        // cy + 32 is 0 to 63, giving bands 0 to 10. Red therefore peaks at 127 + 80 + 9 = 216 and
        // never wraps.
        const unsigned band = static_cast<unsigned>(cy + 32) / 6;
        // Roughly one pixel in sixteen gets 9 added to red, which breaks up long runs.
        const unsigned dither = (hash(x, y, 2) % 16 == 0) ? 9 : 0;
        return bgra((id & 0xff) / 2 + band * 8 + dither, (id >> 8 & 0xff) / 2 + band * 6,
                    (id >> 16 & 0xff) / 2 + band * 4, 255);
    }
    case Kind::ui: {
        // Blocks are 40 by 24 with a 2-pixel border. Masking with 0xe0 leaves eight levels per
        // channel, which keeps the colour count low.
        const std::uint32_t bx = x / 40, by = y / 24;
        const bool border = x % 40 < 2 || y % 24 < 2;
        const std::uint32_t id = hash(bx, by, 3);
        if (border)
            return bgra(30, 30, 40, 255);
        return bgra(id & 0xe0, id >> 8 & 0xe0, id >> 16 & 0xe0, 255);
    }
    case Kind::photo: {
        // v stays between 68 and 188, and the per-pixel noise n of 0 to 23 makes neighbouring
        // pixels rarely equal.
        const double v = 128 + 60 * std::sin(x * 0.02) * std::cos(y * 0.03);
        const unsigned n = hash(x, y, 4) % 24;
        const unsigned l = static_cast<unsigned>(v) + n;
        return bgra(l, l * 3 / 4 + n, l / 2, 255);
    }
    case Kind::tiles: {
        // Each 16-by-16 tile gets a base of 0, 8, …, 40. Adding 0, 1 or 3 keeps every index at or
        // below 43, well inside the 256-entry palette.
        const std::uint32_t tile = hash(x / 16, y / 16, 5) % 6;
        const bool speck = hash(x, y, 6) % 29 == 0;
        return tile * 8 + (speck ? 3 : (x + y) % 16 < 2 ? 1 : 0);
    }
    case Kind::mask: {
        const double dx = double(x) - w / 2.0, dy = double(y) - h / 2.0;
        const double d = std::sqrt(dx * dx + dy * dy) / (w / 2.0);
        // The value is 255 inside 0.6 of the half-width and 0 outside it, with a linear ramp
        // between: d = 0.8 gives 127.
        return d > 1 ? 0 : d < 0.6 ? 255 : static_cast<std::uint32_t>((1 - d) / 0.4 * 255);
    }
    case Kind::font: {
        const std::uint32_t gx = x % 16, gy = y % 16, glyph = hash(x / 16, y / 16, 7);
        // The ink bit is bit gx + gy (6 to 24) of the glyph hash, tested only inside the inner
        // 10-by-10 square of each 16-by-16 cell.
        const bool ink = gx > 2 && gx < 13 && gy > 2 && gy < 13 && (glyph >> (gx + gy) & 1);
        return ink ? 0xffffu : 0x00ffu; // gray/alpha pairs: white text, clear ground
    }
    case Kind::normal_map: {
        const unsigned nx = 128 + static_cast<unsigned>(40 * std::sin(x * 0.05));
        const unsigned ny = 128 + static_cast<unsigned>(40 * std::sin(y * 0.07));
        return bgra(nx, ny, 255, 255);
    }
    }
    // Reached only for a Kind value that none of the cases handles.
    return 0;
}

} // namespace

void make_row(const Texture& t, std::uint32_t y, std::uint8_t* row) {
    const unsigned pb = (t.pixel_bits + 7) / 8;
    for (std::uint32_t x = 0; x < t.width; ++x) {
        std::uint32_t v = pixel(t, x, y);
        // Only 16-bit true colour is repacked. The 16-bit grayscale font keeps its gray/alpha
        // pair, and a transparent sprite pixel (alpha 0) gets a clear alpha bit.
        if (t.pixel_bits == 16 && t.image_class == 2)
            v = pack16(v >> 16 & 255, v >> 8 & 255, v & 255, (v >> 24) != 0);
        put(row + std::size_t{x} * pb, pb, v);
    }
}

std::vector<Texture> benchmark_set() {
    return {
        {"sprite_rgba32_256", Kind::sprite, 2, 32, 256, 256, true},
        {"sprite_rgba32_512", Kind::sprite, 2, 32, 512, 512, false},
        {"sprite_argb16_128", Kind::sprite, 2, 16, 128, 128, true},
        {"ui_rgb24_320x200", Kind::ui, 2, 24, 320, 200, true},
        {"ui_rgba32_1024", Kind::ui, 2, 32, 1024, 1024, false},
        {"photo_rgb24_256", Kind::photo, 2, 24, 256, 256, false},
        {"photo_rgb24_1024", Kind::photo, 2, 24, 1024, 1024, false},
        {"tiles_p8_256", Kind::tiles, 1, 8, 256, 256, false},
        {"tiles_p8_64", Kind::tiles, 1, 8, 64, 64, true},
        {"mask_l8_512", Kind::mask, 3, 8, 512, 512, false},
        {"font_la16_256", Kind::font, 3, 16, 256, 256, true},
        {"normal_rgb24_512", Kind::normal_map, 2, 24, 512, 512, false},
    };
}

bool write_tga(const Texture& t, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool mapped = t.image_class == 1;
    std::uint8_t header[18] = {};
    // For a colour-mapped image, byte 1 marks a map as present, bytes 5 and 6 give the
    // little-endian entry count 0 + 1 × 256, and byte 7 gives 24 bits per entry.
    header[1] = mapped ? 1 : 0;
    header[2] = t.image_class;
    if (mapped) {
        header[5] = 0;
        header[6] = 1; // 256 entries
        header[7] = 24;
    }
    header[12] = static_cast<std::uint8_t>(t.width);
    header[13] = static_cast<std::uint8_t>(t.width >> 8);
    header[14] = static_cast<std::uint8_t>(t.height);
    header[15] = static_cast<std::uint8_t>(t.height >> 8);
    header[16] = static_cast<std::uint8_t>(t.pixel_bits);
    // Alpha depth in the descriptor is 8 for 32-bit and for 16-bit grayscale, 1 for 16-bit true
    // colour and 0 otherwise. Bit 5 is added for top-left row order.
    const unsigned alpha =
        t.pixel_bits == 32 ? 8 : (t.pixel_bits == 16 ? (t.image_class == 3 ? 8 : 1) : 0);
    header[17] = static_cast<std::uint8_t>(alpha | (t.top_left ? 0x20 : 0));
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    if (mapped) {
        std::uint8_t map[256 * 3];
        for (int i = 0; i < 256 * 3; ++i)
            map[i] = static_cast<std::uint8_t>(i * 37);
        ok = ok && std::fwrite(map, 1, sizeof map, f) == sizeof map;
    }
    const std::size_t row_bytes = std::size_t{t.width} * ((t.pixel_bits + 7) / 8);
    auto row = std::make_unique<std::uint8_t[]>(row_bytes);
    // Row writing stops at the first short write.
    for (std::uint32_t y = 0; ok && y < t.height; ++y) {
        make_row(t, y, row.get());
        ok = std::fwrite(row.get(), 1, row_bytes, f) == row_bytes;
    }
    std::uint8_t footer[26] = {};
    // The footer's two offsets stay zero. The 18 copied bytes are the 17-character signature plus
    // its terminating NUL.
    std::memcpy(footer + 8, "TRUEVISION-XFILE.", 18);
    ok = ok && std::fwrite(footer, 1, sizeof footer, f) == sizeof footer;
    // The file is closed even after a failed write, and a failing close also makes the result
    // false.
    return std::fclose(f) == 0 && ok;
}

} // namespace texture
