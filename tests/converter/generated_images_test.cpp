// Every image class, depth, origin and input packing, generated here, must come back as the
// RLE type of its class with the same pixels, the same bytes around them, and every offset
// after the pixel data moved by the change in size.

#include "conversion_checks.h"
#include "tga/converter.h"
#include "tga_builder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using tga_test::Bytes;
using tga_test::Packing;

// One image kind to generate: the image class written to header byte 2, bits per pixel, colour-map
// entry bits (zero outside class 1) and the attribute bits ORed into the descriptor. Kinds with
// alpha pair their depth with matching attribute bits: 1 at 16 bits, 8 at 32 bits and 8 for 16-bit
// grayscale.
struct Kind {
    std::uint8_t image_class;
    unsigned pixel_bits;
    std::uint8_t cmap_bits; // colour-mapped only
    std::uint8_t attribute_bits;
};

// Later tests pick kinds by index: kinds[0] is 8-bit colour-mapped with 15-bit entries, kinds[8]
// 24-bit true-colour, kinds[9] 32-bit true-colour with 8 attribute bits and kinds[11] 16-bit
// grayscale, so reordering the table changes what those tests cover.
const Kind kinds[] = {
    {1, 8, 15, 0}, {1, 8, 16, 1}, {1, 8, 24, 0}, {1, 8, 32, 8}, {1, 16, 24, 0}, {1, 16, 32, 8},
    {2, 15, 0, 0}, {2, 16, 0, 1}, {2, 24, 0, 0}, {2, 32, 0, 8}, {3, 8, 0, 0},   {3, 16, 0, 8},
};
const std::uint8_t origins[] = {0x00, 0x10, 0x20, 0x30}; // bottom/top, left/right
// Raw input, and RLE whose packets either stop at each row end or run on across rows; every one
// must convert.
const Packing packings[] = {Packing::raw, Packing::rle_per_row, Packing::rle_across_rows};

// Label for SCOPED_TRACE; the packing shows only as its enum's integer value.
std::string describe(const Kind& k, std::uint8_t origin, Packing p, bool tail) {
    return "class " + std::to_string(k.image_class) + " at " + std::to_string(k.pixel_bits) +
           " bits, cmap " + std::to_string(k.cmap_bits) + ", origin " + std::to_string(origin) +
           ", packing " + std::to_string(static_cast<int>(p)) + (tail ? ", with tail" : "");
}

// The seed sets size and content alike: seed 1 gives width 38 and height 6, seed 299 gives width
// 336 and height 10, and its low byte ends the image ID so files differ there too.
tga_test::TgaFile make_file(const Kind& k, std::uint8_t origin, Packing packing, bool tail,
                            std::uint32_t seed) {
    tga_test::TgaFile f;
    f.image_class = k.image_class;
    f.pixel_bits = k.pixel_bits;
    f.descriptor = static_cast<std::uint8_t>(origin | k.attribute_bits);
    f.packing = packing;
    f.width = static_cast<std::uint16_t>(37 + seed % 300); // some rows longer than 128
    f.height = static_cast<std::uint16_t>(5 + seed % 7);
    f.image_id = Bytes{'t', 'a', 'r', 'n', static_cast<std::uint8_t>(seed)};
    if (k.image_class == 1) {
        f.colour_map = true;
        f.cmap_first = 3;
        f.cmap_length = 300;
        f.cmap_bits = k.cmap_bits;
    }
    f.pixels =
        tga_test::textured_pixels(f.width, f.height, tga_test::bytes_per_pixel(k.pixel_bits), seed);
    // The tail fills every region after the pixels: three stray bytes, then footer, extension
    // area, scan-line table, stamp, colour correction and developer fields, among them one tagged
    // 0x8000 and one with no data.
    if (tail) {
        f.gap_after_pixels = {0xaa, 0xbb, 0xcc};
        f.footer = true;
        f.extension_area = true;
        f.scan_line_table = true;
        f.postage_stamp = true;
        f.colour_correction = true;
        f.developer_fields = {{7, {1, 2, 3, 4, 5}}, {0x8000, {9}}, {3, {}}};
    }
    return f;
}

// 12 kinds by 4 origins by 3 packings, with and without tail, make 288 files; the seed rises per
// file so sizes and textures vary, and the first failing ASSERT ends the whole loop.
TEST(GeneratedImages, EveryClassDepthOriginAndPackingIsReencodedLosslessly) {
    std::uint32_t seed = 1;
    for (const Kind& kind : kinds)
        for (std::uint8_t origin : origins)
            for (Packing packing : packings)
                for (bool tail : {false, true}) {
                    SCOPED_TRACE(describe(kind, origin, packing, tail));
                    const tga_test::TgaFile f = make_file(kind, origin, packing, tail, seed++);
                    const Bytes in = tga_test::build(f);
                    Bytes out;
                    const tga::Error e = tga::convert_in_memory(in, out);
                    ASSERT_FALSE(e) << e.detail;
                    tga_test::expect_converted(in, out);
                    // Greedy packets are a valid encoding, so ours can never be longer.
                    if (packing == Packing::rle_per_row) {
                        EXPECT_LE(out.size(), in.size());
                    }
                }
}

TEST(GeneratedImages, ImagesLargerThanTheReadBufferStreamAcrossItsRefills) {
    // Rows of 2100 bytes do not divide the 256 KiB read buffer, so rows and packets
    // straddle every refill.
    for (Packing packing : packings) {
        SCOPED_TRACE(static_cast<int>(packing));
        // kinds[8] is 24-bit, so 700 pixels make 2100-byte rows and the raw image is 840000 bytes;
        // the assertion below keeps the input above the 256 KiB buffer.
        tga_test::TgaFile f = make_file(kinds[8], 0, packing, true, 321);
        f.width = 700;
        f.height = 400;
        f.pixels = tga_test::textured_pixels(f.width, f.height, 3, 321);
        for (std::size_t i = 0; i < f.pixels.size(); i += 7)
            f.pixels[i] ^= static_cast<std::uint8_t>(i); // noise: keep the file large as RLE
        const Bytes in = tga_test::build(f);
        ASSERT_GT(in.size(), 300000u);
        Bytes out;
        const tga::Error e = tga::convert_in_memory(in, out);
        ASSERT_FALSE(e) << e.detail;
        tga_test::expect_converted(in, out);
    }
}

TEST(GeneratedImages, AlreadyMinimalRleComesBackByteForByte) {
    // Converting our own output again must change nothing at all.
    const tga_test::TgaFile f = make_file(kinds[9], 0x20, Packing::raw, true, 77);
    Bytes once, twice;
    ASSERT_FALSE(tga::convert_in_memory(tga_test::build(f), once));
    ASSERT_FALSE(tga::convert_in_memory(once, twice));
    EXPECT_EQ(once, twice);
}

TEST(GeneratedImages, FileWithoutFooterGetsNoneAndKeepsTrailingBytes) {
    // Without a tail the thirty bytes after the pixels end the file; the reversed comparison
    // checks that the output ends with them unchanged.
    tga_test::TgaFile f = make_file(kinds[8], 0, Packing::raw, false, 5);
    f.gap_after_pixels = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    const Bytes in = tga_test::build(f);
    Bytes out;
    ASSERT_FALSE(tga::convert_in_memory(in, out));
    EXPECT_FALSE(tga_test::read_tail(out).footer);
    EXPECT_TRUE(std::equal(f.gap_after_pixels.rbegin(), f.gap_after_pixels.rend(), out.rbegin()));
}

TEST(GeneratedImages, OutputDoesNotDependOnHowTheInputWasPacked) {
    // One seed for every packing, so all three inputs share their pixels; the slice from the first
    // row start to the end of pixel data must match the first packing's.
    for (const Kind& kind : {kinds[0], kinds[8], kinds[11]}) {
        Bytes reference;
        for (Packing packing : packings) {
            const Bytes in = tga_test::build(make_file(kind, 0, packing, true, 99));
            Bytes out;
            ASSERT_FALSE(tga::convert_in_memory(in, out));
            const tga_test::Decoded d = tga_test::reference_decode(out);
            const Bytes pixel_data(out.begin() + static_cast<std::ptrdiff_t>(d.row_starts[0]),
                                   out.begin() + static_cast<std::ptrdiff_t>(d.pixel_end));
            if (reference.empty())
                reference = pixel_data;
            EXPECT_EQ(pixel_data, reference);
        }
    }
}

} // namespace
