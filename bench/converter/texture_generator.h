#pragma once

// Game-texture-like images for the benchmarks and the fuzzer's seeds: sprites on transparent
// ground, flat UI art, palette tiles, masks, noisy photographic surfaces. Rows are produced
// one at a time so even a 16384 x 16384 texture never sits in memory.

#include <cstdint>
#include <string>
#include <vector>

namespace texture {

enum class Kind { sprite, ui, photo, tiles, mask, font, normal_map };

struct Texture {
    std::string name;
    Kind kind;
    std::uint8_t image_class; // 1, 2 or 3 (always written raw)
    unsigned pixel_bits;
    std::uint16_t width;
    std::uint16_t height;
    bool top_left;
};

// The fixed set of small and medium files the throughput comparison runs over.
std::vector<Texture> benchmark_set();

// Writes `t` as an uncompressed TGA with a TGA 2.0 footer. False on I/O failure.
bool write_tga(const Texture& t, const std::string& path);

// Row `y` of the image, for in-memory benchmarks.
void make_row(const Texture& t, std::uint32_t y, std::uint8_t* row);

} // namespace texture
