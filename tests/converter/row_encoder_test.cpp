// The encoder must find the smallest packet sequence for every row. A brute-force search
// over every way to cut small rows into packets checks it; longer rows are checked against
// a plain quadratic dynamic program that shares nothing with the linear one.

#include "tga/row_encoder.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Packets {
    Bytes pixels;
    std::size_t count = 0;
    bool within_limits = true;
};

// Decodes one row's packets; fails the test on any packet that leaves the row.
Packets decode_row(const Bytes& encoded, std::size_t width, unsigned pb) {
    Packets p;
    std::size_t pos = 0;
    while (pos < encoded.size()) {
        const std::uint8_t h = encoded[pos++];
        const std::size_t n = (h & 0x7f) + 1;
        ++p.count;
        if (h & 0x80) {
            for (std::size_t k = 0; k < n; ++k)
                p.pixels.insert(p.pixels.end(), encoded.begin() + pos, encoded.begin() + pos + pb);
            pos += pb;
        } else {
            p.pixels.insert(p.pixels.end(), encoded.begin() + pos, encoded.begin() + pos + n * pb);
            pos += n * pb;
        }
    }
    p.within_limits = pos == encoded.size() && p.pixels.size() == width * pb;
    return p;
}

Bytes encode(const Bytes& row, unsigned pb) {
    const auto width = static_cast<std::uint32_t>(row.size() / pb);
    tga::RowEncoder encoder(width);
    Bytes out(tga::RowEncoder::max_encoded_size(width, pb));
    out.resize(encoder.encode(row.data(), width, pb, out.data()));
    return out;
}

bool equal_pixels(const Bytes& row, std::size_t a, std::size_t b, unsigned pb) {
    return std::memcmp(&row[a * pb], &row[b * pb], pb) == 0;
}

// Tries every cut of the row into packets and every packet kind the pixels allow.
std::size_t brute_force_minimum(const Bytes& row, std::size_t from, std::size_t width,
                                unsigned pb) {
    if (from == width)
        return 0;
    std::size_t best = SIZE_MAX;
    for (std::size_t n = 1; n <= 128 && from + n <= width; ++n) {
        bool all_equal = true;
        for (std::size_t k = 1; k < n && all_equal; ++k)
            all_equal = equal_pixels(row, from, from + k, pb);
        const std::size_t rest = brute_force_minimum(row, from + n, width, pb);
        best = std::min(best, 1 + n * pb + rest);
        if (all_equal)
            best = std::min(best, 1 + pb + rest);
    }
    return best;
}

// O(width * 128): tries every packet length ending at every pixel.
std::size_t quadratic_minimum(const Bytes& row, std::size_t width, unsigned pb) {
    std::vector<std::size_t> best(width + 1, SIZE_MAX);
    best[0] = 0;
    for (std::size_t i = 1; i <= width; ++i) {
        bool all_equal = true;
        for (std::size_t n = 1; n <= 128 && n <= i; ++n) {
            if (n > 1)
                all_equal = all_equal && equal_pixels(row, i - n, i - 1, pb);
            best[i] = std::min(best[i], best[i - n] + 1 + n * pb);
            if (all_equal)
                best[i] = std::min(best[i], best[i - n] + 1 + pb);
        }
    }
    return best[width];
}

Bytes row_from_symbols(const std::vector<int>& symbols, unsigned pb) {
    Bytes row;
    for (int s : symbols)
        for (unsigned b = 0; b < pb; ++b)
            row.push_back(static_cast<std::uint8_t>(s * 37 + b));
    return row;
}

TEST(RowEncoder, NoEncodingOfASmallRowIsSmallerThanOurs) {
    // Every row of up to 8 pixels over 3 colours, at each pixel size.
    for (unsigned pb = 1; pb <= 4; ++pb) {
        for (std::size_t width = 1; width <= 8; ++width) {
            std::vector<int> symbols(width, 0);
            for (;;) {
                const Bytes row = row_from_symbols(symbols, pb);
                const Bytes encoded = encode(row, pb);
                const Packets decoded = decode_row(encoded, width, pb);
                ASSERT_TRUE(decoded.within_limits);
                ASSERT_EQ(decoded.pixels, row);
                ASSERT_EQ(encoded.size(), brute_force_minimum(row, 0, width, pb))
                    << "pb=" << pb << " width=" << width;
                std::size_t k = 0;
                while (k < width && ++symbols[k] == 3)
                    symbols[k++] = 0;
                if (k == width)
                    break;
            }
        }
    }
}

TEST(RowEncoder, MatchesExhaustiveMinimumOnLongRowsWithMixedRuns) {
    std::mt19937 rng(12345);
    for (unsigned pb = 1; pb <= 4; ++pb) {
        for (int trial = 0; trial < 300; ++trial) {
            const std::size_t width = 1 + rng() % 1500;
            std::vector<int> symbols;
            // Run lengths near the 128 limit, short ones next to noise, and long stretches
            // of noise (many colours, mostly single pixels) are where a shortcut goes wrong.
            static const int lengths[] = {1,   1,   1,   2,   2,   3,   4,  5,
                                          127, 128, 129, 130, 255, 256, 257};
            static const int noisy[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5};
            const int colours[] = {2, 6, 200};
            while (symbols.size() < width) {
                const int len = trial % 3 == 2 ? noisy[rng() % 15] : lengths[rng() % 15];
                const int colour = static_cast<int>(rng() % colours[trial % 3]);
                for (int k = 0; k < len && symbols.size() < width; ++k)
                    symbols.push_back(colour);
            }
            const Bytes row = row_from_symbols(symbols, pb);
            const Bytes encoded = encode(row, pb);
            const Packets decoded = decode_row(encoded, width, pb);
            ASSERT_TRUE(decoded.within_limits);
            ASSERT_EQ(decoded.pixels, row);
            ASSERT_EQ(encoded.size(), quadratic_minimum(row, width, pb))
                << "pb=" << pb << " width=" << width << " trial=" << trial;
        }
    }
}

// Short runs cut a row into stretches that are solved on their own, some in closed form.
// The stretches here sit around the 128-pixel limit and are made only of pairs, of pairs
// and single pixels, or of single pixels, next to runs just too long for one packet.
TEST(RowEncoder, MatchesMinimumOnStretchesBetweenShortRuns) {
    struct Shape {
        const char* name;
        std::vector<int> stretch_lengths; // runs in a stretch, one picked at random each time
        int stretch_pixels;               // about how long each stretch is
        int separator;                    // run length closing a stretch
    };
    const Shape shapes[] = {
        {"pairs only, up to the limit", {2}, 128, 3},
        {"pairs only, past the limit", {2}, 130, 3},
        {"pairs and singles, at the limit", {1, 2}, 127, 4},
        {"pairs and singles, past the limit", {1, 2, 2}, 140, 5},
        {"singles only, past the limit", {1}, 129, 2},
        {"singles next to overlong runs", {1, 1, 1}, 20, 129},
        {"pairs next to overlong runs", {2, 1}, 60, 257},
    };
    std::mt19937 rng(2024);
    for (const Shape& shape : shapes) {
        for (unsigned pb = 1; pb <= 4; ++pb) {
            for (int trial = 0; trial < 40; ++trial) {
                std::vector<int> symbols;
                int colour = 0;
                auto push_run = [&](int length) {
                    colour = (colour + 1 + static_cast<int>(rng() % 5)) % 6; // never the last
                    symbols.insert(symbols.end(), static_cast<std::size_t>(length), colour);
                };
                for (int stretch = 0; stretch < 4; ++stretch) {
                    const int target = shape.stretch_pixels + static_cast<int>(rng() % 5) - 2;
                    for (int n = 0; n < target;) {
                        const int len = shape.stretch_lengths[rng() % shape.stretch_lengths.size()];
                        push_run(len);
                        n += len;
                    }
                    push_run(shape.separator);
                }
                const Bytes row = row_from_symbols(symbols, pb);
                const Bytes encoded = encode(row, pb);
                const Packets decoded = decode_row(encoded, symbols.size(), pb);
                ASSERT_TRUE(decoded.within_limits) << shape.name;
                ASSERT_EQ(decoded.pixels, row) << shape.name;
                ASSERT_EQ(encoded.size(), quadratic_minimum(row, symbols.size(), pb))
                    << shape.name << " pb=" << pb << " trial=" << trial;
            }
        }
    }
}

TEST(RowEncoder, SplitsRowsAtThe128PixelPacketLimit) {
    struct Case {
        std::size_t width;
        bool uniform;
        std::size_t expected_size; // for 1-byte pixels
    };
    const Case cases[] = {
        {128, true, 2},
        {129, true, 4},
        {256, true, 4},
        {65535, true, 1024},
        {128, false, 129},
        {129, false, 131},
        {65535, false, 65535 + 512},
    };
    for (const Case& c : cases) {
        Bytes row(c.width);
        for (std::size_t i = 0; i < c.width; ++i)
            row[i] = c.uniform ? 9 : static_cast<std::uint8_t>(i % 2);
        const Bytes encoded = encode(row, 1);
        EXPECT_EQ(encoded.size(), c.expected_size) << c.width;
        const Packets decoded = decode_row(encoded, c.width, 1);
        EXPECT_TRUE(decoded.within_limits);
        EXPECT_EQ(decoded.pixels, row);
    }
}

TEST(RowEncoder, ReusesOneEncoderForRowsOfDifferentWidths) {
    tga::RowEncoder encoder(300);
    const Bytes wide(300 * 3, 7);
    Bytes out(tga::RowEncoder::max_encoded_size(300, 3));
    EXPECT_EQ(encoder.encode(wide.data(), 300, 3, out.data()), 3u * 4u);
    const Bytes narrow = row_from_symbols({1, 2, 2, 2}, 3);
    const std::size_t n = encoder.encode(narrow.data(), 4, 3, out.data());
    EXPECT_EQ(decode_row(Bytes(out.begin(), out.begin() + n), 4, 3).pixels, narrow);
    EXPECT_THROW(encoder.encode(wide.data(), 301, 3, out.data()), std::length_error);
}

} // namespace
