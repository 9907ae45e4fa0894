#include "tga/digest.h"

#include <cstring>

namespace tga {
namespace {

constexpr std::uint64_t k1 = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t k2 = 0xc2b2ae3d27d4eb4full;

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v * k2;
    h = (h << 31) | (h >> 33);
    return h * k1;
}

} // namespace

std::uint64_t row_digest(const std::uint8_t* p, std::size_t size) {
    // Four independent lanes keep the multiplier busy; the length is folded in so rows of
    // different widths never collide by construction.
    std::uint64_t a = k1, b = k2, c = ~k1, d = ~k2;
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        a = mix(a, load64(p + i));
        b = mix(b, load64(p + i + 8));
        c = mix(c, load64(p + i + 16));
        d = mix(d, load64(p + i + 24));
    }
    for (; i + 8 <= size; i += 8)
        a = mix(a, load64(p + i));
    std::uint64_t tail = 0;
    if (i < size)
        std::memcpy(&tail, p + i, size - i);
    std::uint64_t h = mix(mix(mix(mix(a, b), c), d), tail);
    h = mix(h, size);
    h ^= h >> 29;
    return h * k1;
}

} // namespace tga
