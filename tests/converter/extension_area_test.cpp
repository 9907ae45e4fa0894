// The extension area read by the TGA 2.0 table itself, never by the code's constants: a
// fixture that shares the code's reading of the format cannot catch a misreading of it.
// Real files written by other programs pin the same positions from the outside.

#include "conversion_checks.h"
#include "tga/converter.h"
#include "tga_builder.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using tga_test::Bytes;

const fs::path corpus = TARNWICK_CORPUS_DIR;

// The 495-byte TGA 2.0 extension area as the format's published table lays it out.
struct Field {
    const char* name;
    std::size_t at;
    std::size_t length;
};
constexpr Field extension_size{"extension size", 0, 2};
constexpr Field kept_fields[] = {
    {"author name", 2, 41},       {"author comments", 43, 324}, {"date/time", 367, 12},
    {"job name/ID", 379, 41},     {"job time", 420, 6},         {"software ID", 426, 41},
    {"software version", 467, 3}, {"key colour", 470, 4},       {"pixel aspect ratio", 474, 4},
    {"gamma value", 478, 4},      {"attributes type", 494, 1},
};
constexpr Field colour_correction_offset{"colour-correction offset", 482, 4};
constexpr Field postage_stamp_offset{"postage-stamp offset", 486, 4};
constexpr Field scan_line_offset{"scan-line offset", 490, 4};
constexpr std::size_t area_size = 495;
constexpr std::size_t colour_correction_size = 256 * 4 * 2;

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t ext_of(const Bytes& file) {
    return tga_test::u32_at(file, file.size() - 26);
}

// Pixel data, then a colour-correction table, a postage stamp, the extension area with every
// field set to its own non-zero bytes, the scan-line table and the footer.
struct FullTail {
    Bytes file;
    std::uint64_t pixel_end = 0;
    std::uint64_t correction = 0, stamp = 0, ext = 0, table = 0;
    std::size_t stamp_size = 0;
};

FullTail full_tail_file(const Bytes& pixels, std::uint16_t width, std::uint16_t height) {
    FullTail t;
    tga_test::TgaFile f;
    f.width = width;
    f.height = height;
    f.pixels = pixels;
    t.file = tga_test::build(f); // header and raw pixels only
    Bytes& b = t.file;
    t.pixel_end = b.size();

    t.correction = b.size();
    for (std::size_t i = 0; i < colour_correction_size; ++i)
        b.push_back(static_cast<std::uint8_t>(0x80 | (i * 5)));
    t.stamp = b.size();
    b.push_back(3); // stamp width
    b.push_back(2); // stamp height
    for (int i = 0; i < 3 * 2 * 3; ++i)
        b.push_back(static_cast<std::uint8_t>(0x40 + i));
    t.stamp_size = b.size() - t.stamp;

    t.ext = b.size();
    b.resize(b.size() + area_size);
    for (const Field& field : kept_fields)
        for (std::size_t i = 0; i < field.length; ++i)
            b[t.ext + field.at + i] = static_cast<std::uint8_t>(field.at * 3 + i + 1) | 0x01;
    b[t.ext + extension_size.at] = area_size & 0xff;
    b[t.ext + extension_size.at + 1] = area_size >> 8;

    t.table = b.size();
    const tga_test::Decoded d = tga_test::reference_decode(b);
    for (std::uint64_t start : d.row_starts) {
        b.resize(b.size() + 4);
        put32(b, b.size() - 4, static_cast<std::uint32_t>(start));
    }
    put32(b, t.ext + colour_correction_offset.at, static_cast<std::uint32_t>(t.correction));
    put32(b, t.ext + postage_stamp_offset.at, static_cast<std::uint32_t>(t.stamp));
    put32(b, t.ext + scan_line_offset.at, static_cast<std::uint32_t>(t.table));

    const std::size_t footer = b.size();
    b.resize(footer + 8);
    put32(b, footer, static_cast<std::uint32_t>(t.ext));
    put32(b, footer + 4, 0);
    const char sig[] = "TRUEVISION-XFILE.";
    b.insert(b.end(), sig, sig + sizeof sig);
    return t;
}

bool same_bytes(const Bytes& a, std::uint64_t at_a, const Bytes& b, std::uint64_t at_b,
                std::size_t n) {
    return at_a + n <= a.size() && at_b + n <= b.size() && std::memcmp(&a[at_a], &b[at_b], n) == 0;
}

struct ImageCase {
    const char* name;
    Bytes pixels;
};

TEST(ExtensionArea, EveryFieldIsReadAtItsPublishedPosition) {
    constexpr std::uint16_t width = 40, height = 5;
    const ImageCase cases[] = {
        // Long runs shrink the pixel data, so the offsets move back.
        {"shrinking", Bytes(std::size_t{width} * height * 3, 0x33)},
        // Noise grows it by the raw packets' headers, so the offsets move forward.
        {"growing", tga_test::textured_pixels(width, height, 3, 17)},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FullTail in = full_tail_file(c.pixels, width, height);
        Bytes out;
        const tga::Error e = tga::convert_in_memory(in.file, out);
        ASSERT_FALSE(e) << e.detail;
        const tga_test::Decoded decoded = tga_test::reference_decode(out);
        ASSERT_EQ(decoded.error, "");
        ASSERT_EQ(decoded.pixels, c.pixels);
        const std::int64_t delta =
            static_cast<std::int64_t>(decoded.pixel_end) - static_cast<std::int64_t>(in.pixel_end);
        ASSERT_NE(delta, 0);

        const std::uint64_t ext = ext_of(out);
        ASSERT_EQ(static_cast<std::int64_t>(ext), static_cast<std::int64_t>(in.ext) + delta);
        for (const Field& field : kept_fields)
            EXPECT_TRUE(same_bytes(in.file, in.ext + field.at, out, ext + field.at, field.length))
                << field.name;
        EXPECT_TRUE(same_bytes(in.file, in.ext, out, ext, extension_size.length));

        const std::uint32_t correction = tga_test::u32_at(out, ext + colour_correction_offset.at);
        EXPECT_EQ(correction, in.correction + delta);
        EXPECT_TRUE(same_bytes(in.file, in.correction, out, correction, colour_correction_size));
        const std::uint32_t stamp = tga_test::u32_at(out, ext + postage_stamp_offset.at);
        EXPECT_EQ(stamp, in.stamp + delta);
        EXPECT_TRUE(same_bytes(in.file, in.stamp, out, stamp, in.stamp_size));
        const std::uint32_t table = tga_test::u32_at(out, ext + scan_line_offset.at);
        EXPECT_EQ(table, in.table + delta);
        for (std::uint16_t y = 0; y < height; ++y)
            EXPECT_EQ(tga_test::u32_at(out, table + 4u * y), decoded.row_starts.at(y)) << y;
    }
}

// Sizes real writers put in the field of an area otherwise laid out as standard.
TEST(ExtensionArea, NonStandardSizesAreReadByTheStandardLayout) {
    constexpr std::uint16_t width = 40, height = 5;
    for (const std::uint16_t size : {494, 0, 1000}) {
        SCOPED_TRACE(size);
        FullTail in = full_tail_file(Bytes(std::size_t{width} * height * 3, 7), width, height);
        in.file[in.ext] = static_cast<std::uint8_t>(size);
        in.file[in.ext + 1] = static_cast<std::uint8_t>(size >> 8);
        Bytes out;
        const tga::Error e = tga::convert_in_memory(in.file, out);
        ASSERT_FALSE(e) << e.detail;
        tga_test::expect_converted(in.file, out);
        const std::uint64_t ext = ext_of(out);
        EXPECT_EQ(tga_test::u16_at(out, ext + extension_size.at), size);
        const std::uint32_t stamp = tga_test::u32_at(out, ext + postage_stamp_offset.at);
        EXPECT_TRUE(same_bytes(in.file, in.stamp, out, stamp, in.stamp_size));
    }
}

TEST(ExtensionArea, NonStandardAreaKeepsOffsetsThatPointOutsideTheTail) {
    constexpr std::uint16_t width = 40, height = 5;
    FullTail in = full_tail_file(Bytes(std::size_t{width} * height * 3, 7), width, height);
    in.file[in.ext] = 0;
    in.file[in.ext + 1] = 0;
    // Into the header, and far past the end: readers ignore both.
    put32(in.file, in.ext + postage_stamp_offset.at, 3);
    put32(in.file, in.ext + colour_correction_offset.at, 0xfffffff0);
    Bytes out;
    const tga::Error e = tga::convert_in_memory(in.file, out);
    ASSERT_FALSE(e) << e.detail;
    const std::uint64_t ext = ext_of(out);
    EXPECT_EQ(tga_test::u32_at(out, ext + postage_stamp_offset.at), 3u);
    EXPECT_EQ(tga_test::u32_at(out, ext + colour_correction_offset.at), 0xfffffff0u);

    // The same offsets in an area that declares the standard size are lies.
    in.file[in.ext] = area_size & 0xff;
    in.file[in.ext + 1] = area_size >> 8;
    EXPECT_EQ(tga::convert_in_memory(in.file, out).code, tga::ErrorCode::malformed);
}

TEST(ExtensionArea, NonStandardAreaCutShortByTheFooterIsReadAsFarAsItGoes) {
    // An area of 494 bytes right before the footer: every offset field is there, the
    // attributes-type byte is not.
    constexpr std::uint16_t width = 40, height = 5;
    FullTail in = full_tail_file(Bytes(std::size_t{width} * height * 3, 7), width, height);
    put32(in.file, in.ext + scan_line_offset.at, 0);
    in.file.erase(in.file.begin() + static_cast<std::ptrdiff_t>(in.table),
                  in.file.end() - 26); // the scan-line table goes
    in.file.erase(in.file.begin() + static_cast<std::ptrdiff_t>(in.ext + 494));
    in.file[in.ext] = 494 & 0xff;
    in.file[in.ext + 1] = 494 >> 8;
    Bytes out;
    const tga::Error e = tga::convert_in_memory(in.file, out);
    ASSERT_FALSE(e) << e.detail;
    tga_test::expect_converted(in.file, out);
    const std::uint64_t ext = ext_of(out);
    const std::uint32_t stamp = tga_test::u32_at(out, ext + postage_stamp_offset.at);
    EXPECT_TRUE(same_bytes(in.file, in.stamp, out, stamp, in.stamp_size));
}

// A writer that leaves out the last field of the table (attributes type, byte 494) and puts
// the scan-line table right after byte 493, with 494 or 0 in the size field.
FullTail area_without_attributes_type(std::uint16_t size_field) {
    constexpr std::uint16_t width = 40, height = 5;
    FullTail t = full_tail_file(tga_test::textured_pixels(width, height, 3, 5), width, height);
    t.file.erase(t.file.begin() + static_cast<std::ptrdiff_t>(t.ext + 494));
    t.table = t.ext + 494;
    put32(t.file, t.ext + scan_line_offset.at, static_cast<std::uint32_t>(t.table));
    t.file[t.ext + extension_size.at] = static_cast<std::uint8_t>(size_field);
    t.file[t.ext + extension_size.at + 1] = static_cast<std::uint8_t>(size_field >> 8);
    return t;
}

TEST(ExtensionArea, AreaOf494BytesFollowedByItsScanLineTableIsRead) {
    for (const std::uint16_t size_field : {494, 0}) {
        SCOPED_TRACE(size_field);
        const FullTail in = area_without_attributes_type(size_field);
        Bytes out;
        const tga::Error e = tga::convert_in_memory(in.file, out);
        ASSERT_FALSE(e) << e.detail;
        tga_test::expect_converted(in.file, out);
        const tga_test::Decoded decoded = tga_test::reference_decode(out);
        const std::uint64_t ext = ext_of(out);
        ASSERT_TRUE(same_bytes(in.file, in.ext, out, ext, colour_correction_offset.at))
            << "fields before the offsets";
        const std::uint32_t table = tga_test::u32_at(out, ext + scan_line_offset.at);
        EXPECT_EQ(table, ext + 494);
        ASSERT_EQ(decoded.row_starts.size(), 5u);
        for (std::size_t y = 0; y < decoded.row_starts.size(); ++y)
            EXPECT_EQ(tga_test::u32_at(out, table + 4 * y), decoded.row_starts[y]) << y;
        const std::uint32_t stamp = tga_test::u32_at(out, ext + postage_stamp_offset.at);
        EXPECT_TRUE(same_bytes(in.file, in.stamp, out, stamp, in.stamp_size));
    }
}

TEST(ExtensionArea, StandardSizeFieldStillHoldsTheAreaTo495Bytes) {
    // The same layout declaring 495 says its last byte is the attributes type, which the
    // rewritten scan-line table would overwrite.
    const FullTail in = area_without_attributes_type(area_size);
    Bytes out;
    EXPECT_EQ(tga::convert_in_memory(in.file, out).code, tga::ErrorCode::malformed);
}

TEST(ExtensionArea, StampTooLargeForItsRoomIsKeptNotRefused) {
    // A stamp stored otherwise than the image (other pixel size, compressed) claims more bytes
    // than the tail has: readers need none of it, so it is copied, and its offset moved.
    constexpr std::uint16_t width = 40, height = 5;
    FullTail in = full_tail_file(Bytes(std::size_t{width} * height * 3, 7), width, height);
    in.file[in.stamp] = 255;
    in.file[in.stamp + 1] = 255;
    Bytes out;
    const tga::Error e = tga::convert_in_memory(in.file, out);
    ASSERT_FALSE(e) << e.detail;
    tga_test::expect_converted(in.file, out);
    const std::uint32_t stamp = tga_test::u32_at(out, ext_of(out) + postage_stamp_offset.at);
    EXPECT_TRUE(same_bytes(in.file, in.stamp, out, stamp, in.stamp_size));
}

// Real files: Truevision's own samples carry a 64 x 64 postage stamp right after the pixel
// data and name their writer in the software-ID field; Image Alchemy's files carry a
// scan-line table right after the extension area.
struct RealFile {
    const char* name;
    const char* software_id;
    unsigned pixel_bytes;
    bool stamp;
    bool scan_lines;
};

TEST(ExtensionArea, RealFilesKeepTheirStampAndTablePointingAtTheSameBytes) {
    const RealFile files[] = {
        {"image-rs/testsuite/cbw8.tga", "TGAEdit", 1, true, false},
        {"image-rs/testsuite/ccm8.tga", "TGAEdit", 1, true, false},
        {"image-rs/testsuite/ctc24.tga", "TGAEdit", 3, true, false},
        {"image-rs/testsuite/ubw8.tga", "TGAEdit", 1, true, false},
        {"image-rs/testsuite/ucm8.tga", "TGAEdit", 1, true, false},
        {"image-rs/testsuite/utc16.tga", "TGAEdit", 2, true, false},
        {"image-rs/testsuite/utc24.tga", "TGAEdit", 3, true, false},
        {"image-rs/testsuite/utc32.tga", "TGAEdit", 4, true, false},
        {"pillow/rgb32rle.tga", "Handmade Software, Inc. Image Alchemy", 4, false, true},
    };
    for (const RealFile& f : files) {
        SCOPED_TRACE(f.name);
        const Bytes in = tga_test::read_file((corpus / f.name).string());
        const std::uint64_t in_ext = ext_of(in);
        ASSERT_NE(in_ext, 0u);
        ASSERT_EQ(tga_test::u16_at(in, in_ext + extension_size.at), area_size);
        const std::string software(reinterpret_cast<const char*>(&in[in_ext + 426]),
                                   std::strlen(f.software_id));
        ASSERT_EQ(software, f.software_id) << "software ID at 426";
        const std::uint64_t in_pixel_end = tga_test::reference_decode(in).pixel_end;

        Bytes out;
        const tga::Error e = tga::convert_in_memory(in, out);
        ASSERT_FALSE(e) << e.detail;
        tga_test::expect_converted(in, out);
        const tga_test::Decoded decoded = tga_test::reference_decode(out);
        const std::int64_t delta =
            static_cast<std::int64_t>(decoded.pixel_end) - static_cast<std::int64_t>(in_pixel_end);
        const std::uint64_t ext = ext_of(out);
        ASSERT_TRUE(same_bytes(in, in_ext, out, ext, 482)) << "fields before the offsets";
        EXPECT_EQ(out[ext + 494], in[in_ext + 494]) << "attributes type";

        const std::uint32_t in_stamp = tga_test::u32_at(in, in_ext + postage_stamp_offset.at);
        if (f.stamp) {
            // The stamp sits between the pixel data and the extension area and fills it.
            ASSERT_EQ(in_stamp, in_pixel_end);
            ASSERT_EQ(in[in_stamp], 64);
            ASSERT_EQ(in[in_stamp + 1], 64);
            const std::size_t stamp_size = 2 + 64 * 64 * f.pixel_bytes;
            ASSERT_EQ(in_stamp + stamp_size, in_ext);
            const std::uint32_t stamp = tga_test::u32_at(out, ext + postage_stamp_offset.at);
            EXPECT_EQ(stamp, in_stamp + delta);
            EXPECT_TRUE(same_bytes(in, in_stamp, out, stamp, stamp_size));
        } else {
            EXPECT_EQ(in_stamp, 0u);
        }
        const std::uint32_t in_table = tga_test::u32_at(in, in_ext + scan_line_offset.at);
        if (f.scan_lines) {
            ASSERT_EQ(in_table, in_ext + area_size);
            const std::uint32_t table = tga_test::u32_at(out, ext + scan_line_offset.at);
            EXPECT_EQ(table, in_table + delta);
            for (std::size_t y = 0; y < decoded.row_starts.size(); ++y)
                EXPECT_EQ(tga_test::u32_at(out, table + 4 * y), decoded.row_starts[y]) << y;
        } else {
            EXPECT_EQ(in_table, 0u);
        }
    }
}

} // namespace
