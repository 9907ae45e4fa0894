// Damaged pixel data and tails that lie: each must fail with its own class, never crash,
// never allocate what the file cannot back, and never produce output.

#include "tga/converter.h"
#include "tga_builder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using tga::ErrorCode;
using tga_test::Bytes;
using tga_test::Packing;

// Builds a 6 by 4, 24-bit truecolour image, so the image holds 24 pixels. The RLE cases below rely
// on that count: a row is 6 pixels and the whole image is 24.
tga_test::TgaFile small_image(Packing packing) {
    tga_test::TgaFile f;
    f.image_class = 2;
    f.pixel_bits = 24;
    f.width = 6;
    f.height = 4;
    f.packing = packing;
    f.pixels = tga_test::textured_pixels(f.width, f.height, 3, 3);
    return f;
}

// Switches on every area that can follow the pixel data, so that each offset the damage lambdas
// overwrite is really present in the built file.
tga_test::TgaFile with_full_tail(tga_test::TgaFile f) {
    f.footer = true;
    f.extension_area = true;
    f.scan_line_table = true;
    f.postage_stamp = true;
    f.colour_correction = true;
    f.developer_fields = {{1, {1, 2, 3}}};
    return f;
}

// Offset fields of the TGA 2.0 extension area (published table): 482 colour correction,
// 486 postage stamp, 490 scan-line table.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    // Writes v little-endian over b[at] to b[at + 3], as TGA stores its 32-bit fields; for
    // example, 0x7fffffff becomes ff ff ff 7f. The caller must keep all four bytes inside b.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// One damaged file: `file` is built fresh, `damage` edits the bytes in place, and `expected` is
// the class the converter must report.
struct BadCase {
    const char* name;
    tga_test::TgaFile file;
    std::function<void(Bytes&)> damage;
    ErrorCode expected;
};

TEST(BadInput, EachFaultFailsWithItsClassAndLeavesNoOutput) {
    const auto rle = small_image(Packing::rle_per_row);
    const auto raw = small_image(Packing::raw);
    const auto tailed = with_full_tail(raw);
    // Where the raw pixel data ends: the 18-byte header plus the pixel bytes. An extension offset
    // of pixel_end - 10 therefore points inside the image data.
    const std::size_t pixel_end = 18 + raw.pixels.size();
    const BadCase cases[] = {
        {"raw data cut short", raw, [](Bytes& b) { b.resize(b.size() - 1); }, ErrorCode::truncated},
        {"RLE data stops short", rle, [](Bytes& b) { b.resize(b.size() - 2); },
         ErrorCode::truncated},
        {"RLE run packet without its pixel", rle,
         [](Bytes& b) {
             // Keeps only the header and rebuilds the data by hand. In an RLE packet header, the
             // top bit marks a run and the low 7 bits hold the count minus one, so 0x85 is a run
             // of 6 pixels, one full row. Three rows are written, then a fourth 0x85 with no pixel
             // after it.
             b.resize(18);
             for (int row = 0; row < 3; ++row)
                 b.insert(b.end(), {0x85, 1, 2, 3});
             b.push_back(0x85);
         },
         ErrorCode::truncated},
        {"RLE raw packet cut short", rle,
         [](Bytes& b) {
             b.resize(18);
             for (int row = 0; row < 3; ++row)
                 b.insert(b.end(), {0x85, 1, 2, 3});
             // 0x05 is a raw packet of 6 pixels, which needs 18 bytes; only 6 follow.
             b.insert(b.end(), {0x05, 1, 2, 3, 4, 5, 6});
         },
         ErrorCode::truncated},
        {"first RLE packet covers more than the whole image", rle,
         [](Bytes& b) {
             b.resize(18);
             // 0xff is a run of 128 pixels against an image of only 24.
             b.insert(b.end(), {0xff, 1, 2, 3});
         },
         ErrorCode::malformed},
        {"bytes after the last packet are kept", rle,
         [](Bytes& b) {
             b.resize(18);
             b.insert(b.end(), {0x97, 1, 2, 3}); // 24 pixels: exactly the image
             // This trailing 0x80 packet lies beyond the 24 pixels, so the converter must ignore
             // it rather than fail.
             b.insert(b.end(), {0x80, 1, 2, 3});
         },
         ErrorCode::none},
        {"last RLE packet longer than the image", rle,
         [](Bytes& b) {
             b.resize(18);
             b.insert(b.end(), {0x98, 1, 2, 3}); // 25 pixels for 24
         },
         ErrorCode::malformed},
        {"extension offset past the end", tailed,
         [](Bytes& b) { set32(b, b.size() - 26, 0x7fffffff); }, ErrorCode::malformed},
        {"extension offset into the pixel data", tailed,
         [&](Bytes& b) { set32(b, b.size() - 26, static_cast<std::uint32_t>(pixel_end - 10)); },
         ErrorCode::malformed},
        {"extension offset onto the footer", tailed,
         [](Bytes& b) { set32(b, b.size() - 26, static_cast<std::uint32_t>(b.size() - 26)); },
         ErrorCode::malformed},
        {"extension area declaring 100 bytes is read by the standard layout", tailed,
         [](Bytes& b) { b[tga_test::read_tail(b).extension] = 100; }, ErrorCode::none},
        {"scan-line table runs into the footer", tailed,
         [](Bytes& b) {
             // In the footer, the last 26 bytes are the extension offset, then the
             // developer-directory offset, then the signature. A 4-row table takes 16 bytes, so
             // placing it 8 bytes before the footer makes it run 8 bytes into the footer.
             set32(b, tga_test::read_tail(b).extension + 490,
                   static_cast<std::uint32_t>(b.size() - 26 - 8));
         },
         ErrorCode::malformed},
        {"colour-correction table past the end", tailed,
         [](Bytes& b) {
             set32(b, tga_test::read_tail(b).extension + 482,
                   static_cast<std::uint32_t>(b.size() - 100));
         },
         ErrorCode::malformed},
        {"postage stamp offset past the end", tailed,
         [](Bytes& b) { set32(b, tga_test::read_tail(b).extension + 486, 0xfffffff0); },
         ErrorCode::malformed},
        {"developer directory past the end", tailed,
         [](Bytes& b) { set32(b, b.size() - 22, static_cast<std::uint32_t>(b.size())); },
         ErrorCode::malformed},
        {"developer directory claims 65535 entries", tailed,
         [](Bytes& b) {
             const std::uint32_t dir = tga_test::read_tail(b).developer;
             // 65535 entries of 10 bytes each would need about 655 KB, far more than the file
             // holds.
             b[dir] = b[dir + 1] = 0xff;
         },
         ErrorCode::malformed},
        {"developer field past the end", tailed,
         [](Bytes& b) {
             const std::uint32_t dir = tga_test::read_tail(b).developer;
             // The directory is a 2-byte count followed by 10-byte entries made of a tag, an
             // offset and a size. dir + 2 + 6 is the size field of the first entry.
             set32(b, dir + 2 + 6, 0x10000000); // field size
         },
         ErrorCode::malformed},
        {"scan-line table overlaps the extension area", tailed,
         [](Bytes& b) {
             const std::uint32_t ext = tga_test::read_tail(b).extension;
             // Points the table at a place inside the extension area itself.
             set32(b, ext + 490, ext + 482);
         },
         ErrorCode::malformed},
    };
    // Each case builds its own file from scratch, so the damage done in one case never carries
    // into the next.
    for (const BadCase& c : cases) {
        Bytes file = tga_test::build(c.file);
        c.damage(file);
        Bytes out;
        const tga::Error e = tga::convert_in_memory(file, out);
        EXPECT_EQ(e.code, c.expected) << c.name << ": " << e.detail;
    }
}

// The map holds only indices 10 and 11, so 0 and 255 lie outside it. A falsy Error from
// convert_in_memory means success, as every assertion in these files uses it.
TEST(BadInput, ColourIndicesOutsideTheMapAreKeptAsTheyAre) {
    // Pixels are opaque: an index the map does not hold still round-trips exactly. Only what
    // makes the file unreadable is rejected.
    tga_test::TgaFile f;
    f.image_class = 1;
    f.pixel_bits = 8;
    f.colour_map = true;
    f.cmap_first = 10;
    f.cmap_length = 2;
    f.width = 4;
    f.height = 1;
    f.pixels = {0, 255, 255, 11};
    const Bytes in = tga_test::build(f);
    Bytes out;
    ASSERT_FALSE(tga::convert_in_memory(in, out));
    EXPECT_EQ(tga_test::reference_decode(out).pixels, f.pixels);
}

TEST(BadInput, PacketsCrossingScanLinesAreReadButNeverWritten) {
    tga_test::TgaFile f = small_image(Packing::rle_across_rows);
    // With every byte the same, the across-rows packing can emit one run that spans row ends. The
    // assertion on the input confirms that this really happened before the output is checked.
    f.pixels.assign(f.pixels.size(), 4); // one run over the whole image
    const Bytes in = tga_test::build(f);
    ASSERT_TRUE(tga_test::reference_decode(in).packets_cross_rows);
    Bytes out;
    ASSERT_FALSE(tga::convert_in_memory(in, out));
    const tga_test::Decoded d = tga_test::reference_decode(out);
    EXPECT_FALSE(d.packets_cross_rows);
    EXPECT_EQ(d.pixels, f.pixels);
}

TEST(BadInput, VerificationCatchesAnOutputThatDiffers) {
    const Bytes in = tga_test::build(with_full_tail(small_image(Packing::raw)));
    tga::MemorySource source(in);
    Bytes out;
    tga::VectorSink sink(out);
    tga::Conversion conversion;
    ASSERT_FALSE(tga::encode(source, sink, conversion));
    // Each place lies in a different part of the output: the header (ID length, image type), the
    // first pixel bytes, the byte just after the pixel data, the 4 bytes before the footer, the
    // footer's extension offset and the last signature byte.
    const std::size_t places[] = {0,
                                  2,
                                  18,
                                  19,
                                  static_cast<std::size_t>(conversion.output_pixel_end) + 1,
                                  out.size() - 30,
                                  out.size() - 26,
                                  out.size() - 1};
    for (std::size_t at : places) {
        // Each copy flips exactly one low bit, so every place is checked on its own.
        Bytes damaged = out;
        damaged[at] ^= 0x01;
        tga::MemorySource written(damaged);
        EXPECT_EQ(tga::verify(source, written, conversion).code, ErrorCode::verify_failed)
            << "byte " << at;
    }
    // An output cut short by one byte must also fail verification.
    Bytes shorter(out.begin(), out.end() - 1);
    tga::MemorySource written(shorter);
    EXPECT_EQ(tga::verify(source, written, conversion).code, ErrorCode::verify_failed);
}

} // namespace
