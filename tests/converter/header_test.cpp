// Which error a damaged header reports, and that declared sizes are checked against the
// file before anything is read or allocated.

#include "tga/converter.h"
#include "tga/header.h"
#include "tga_builder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using tga::ErrorCode;
using tga_test::Bytes;

// Smallest valid colour-mapped file every fault case starts from: twelve 8-bit indices, all below
// the map's four 24-bit entries.
Bytes valid_colour_mapped() {
    tga_test::TgaFile f;
    f.image_class = 1;
    f.pixel_bits = 8;
    f.colour_map = true;
    f.cmap_length = 4;
    f.cmap_bits = 24;
    f.pixels = {0, 1, 2, 3, 3, 3, 1, 1, 0, 0, 2, 2};
    return tga_test::build(f);
}

// Runs the header step alone, passing the whole buffer's length as the file size so size checks
// see every byte.
ErrorCode layout_error(const Bytes& file) {
    tga::Layout layout;
    return tga::read_layout(file, file.size(), layout).code;
}

struct HeaderCase {
    const char* name;
    // Edits a fresh copy of the valid file at standard TGA header positions: 0 ID length, 1 map
    // type, 2 image type, 5 and 6 map length, 7 map entry bits, 12 to 15 width and height, 16
    // pixel bits.
    std::function<void(Bytes&)> damage;
    ErrorCode expected;
};

TEST(Header, EachFaultReportsItsOwnClass) {
    // Huge sizes must come back truncated rather than fail an allocation: 65535 by 65535 at one
    // byte per pixel far exceeds this file, for the raw type and for RLE type 9 alike. Lambdas
    // joined by the comma operator make both assignments.
    const HeaderCase cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, ErrorCode::truncated},
        {"17 bytes", [](Bytes& b) { b.resize(17); }, ErrorCode::truncated},
        {"type 0, no image", [](Bytes& b) { b[2] = 0; }, ErrorCode::unsupported},
        {"type 32 (Huffman)", [](Bytes& b) { b[2] = 32; }, ErrorCode::unsupported},
        {"type 33", [](Bytes& b) { b[2] = 33; }, ErrorCode::unsupported},
        {"type 4", [](Bytes& b) { b[2] = 4; }, ErrorCode::unsupported},
        {"type 17", [](Bytes& b) { b[2] = 17; }, ErrorCode::unsupported},
        {"colour-map type 2", [](Bytes& b) { b[1] = 2; }, ErrorCode::unsupported},
        {"zero width", [](Bytes& b) { b[12] = b[13] = 0; }, ErrorCode::malformed},
        {"zero height", [](Bytes& b) { b[14] = b[15] = 0; }, ErrorCode::malformed},
        {"colour-mapped at 24 bits", [](Bytes& b) { b[16] = 24; }, ErrorCode::unsupported},
        {"colour-mapped, map type 0", [](Bytes& b) { b[1] = 0; }, ErrorCode::malformed},
        {"colour-mapped, empty map", [](Bytes& b) { b[5] = b[6] = 0; }, ErrorCode::malformed},
        {"colour-map entries of 8 bits", [](Bytes& b) { b[7] = 8; }, ErrorCode::unsupported},
        {"true-colour at 8 bits", [](Bytes& b) { b[2] = 2, b[16] = 8; }, ErrorCode::unsupported},
        {"grayscale at 24 bits", [](Bytes& b) { b[2] = 3, b[16] = 24; }, ErrorCode::unsupported},
        {"grayscale at 32 bits", [](Bytes& b) { b[2] = 11, b[16] = 32; }, ErrorCode::unsupported},
        {"image ID past the end", [](Bytes& b) { b[0] = 255; }, ErrorCode::truncated},
        {"colour map past the end", [](Bytes& b) { b[5] = 0xff, b[6] = 0xff; },
         ErrorCode::truncated},
        {"huge raw image", [](Bytes& b) { b[12] = b[13] = b[14] = b[15] = 0xff; },
         ErrorCode::truncated},
        {"huge RLE image", [](Bytes& b) { b[2] = 9, b[12] = b[13] = b[14] = b[15] = 0xff; },
         ErrorCode::truncated},
    };
    // Each fault is checked twice, through read_layout and through the whole conversion, so both
    // must report the same class.
    for (const HeaderCase& c : cases) {
        Bytes file = valid_colour_mapped();
        c.damage(file);
        EXPECT_EQ(layout_error(file), c.expected) << c.name;
        Bytes out;
        EXPECT_EQ(tga::convert_in_memory(file, out).code, c.expected) << c.name;
    }
}

TEST(Header, AcceptsEveryClassAndDepthWeRead) {
    struct Depth {
        std::uint8_t image_class;
        unsigned bits;
        unsigned pixel_bytes;
    };
    // Accepted pairs: colour-mapped at 8 and 16 bits, true-colour at 15, 16, 24 and 32, grayscale
    // at 8 and 16; the RLE type is the class plus 8, so class 2 gives 10.
    const Depth depths[] = {{1, 8, 1},  {1, 16, 2}, {2, 15, 2}, {2, 16, 2},
                            {2, 24, 3}, {2, 32, 4}, {3, 8, 1},  {3, 16, 2}};
    for (const Depth& d : depths) {
        tga_test::TgaFile f;
        f.image_class = d.image_class;
        f.pixel_bits = d.bits;
        f.colour_map = d.image_class == 1;
        f.cmap_length = f.colour_map ? 2 : 0;
        f.pixels = Bytes(std::size_t{f.width} * f.height * d.pixel_bytes, 1);
        const Bytes file = tga_test::build(f);
        tga::Layout layout;
        ASSERT_FALSE(tga::read_layout(file, file.size(), layout)) << d.bits;
        EXPECT_EQ(layout.pixel_bytes, d.pixel_bytes);
        EXPECT_EQ(layout.rle_image_type, d.image_class + 8);
        // The builder writes nothing after the pixels here, so pixel data must start exactly its
        // own length before the end.
        EXPECT_EQ(layout.pixel_data_offset, file.size() - f.pixels.size());
    }
}

TEST(Header, IgnoresColourMapFieldsWhenNoMapIsDeclared) {
    // Writers leave garbage there; the fields are copied but claim no bytes.
    tga_test::TgaFile f;
    f.pixels = Bytes(4 * 3 * 3, 5);
    Bytes file = tga_test::build(f);
    // Map length 65535 and entry size 99 with no map declared; the layout still puts pixels at 18,
    // right after the header, since neither image ID nor map bytes are counted.
    file[5] = file[6] = 0xff;
    file[7] = 99;
    tga::Layout layout;
    ASSERT_FALSE(tga::read_layout(file, file.size(), layout));
    EXPECT_EQ(layout.pixel_data_offset, 18u);
}

} // namespace
