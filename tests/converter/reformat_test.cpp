// A change of pixel format, asked for with reformat kinds: the output must show the input's
// very RGBA pixels, declare its new format by the TGA 2.0 header table (byte 1 colour-map
// type, 2 image type, 3-4 first entry, 5-6 map length, 7 entry size, 16 pixel depth, 17
// descriptor: bits 3-0 alpha bits, 5-4 origin), keep image ID and tail, and be the smallest
// of the formats allowed.

#include "tga/converter.h"
#include "tga_builder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using tga_test::Bytes;
using tga_test::TgaFile;

// Equality is defaulted, so two vectors of Colour compare pixel by pixel in the EXPECT_EQ checks
// below.
struct Colour {
    std::uint8_t r, g, b, a;
    bool operator==(const Colour&) const = default;
};

// The test's own reading of a file's pixels as RGBA, from its stored bytes and the header.
std::vector<Colour> rgba_of(const Bytes& file) {
    // The reference decoder must report no error; its pixels are the stored bytes after any RLE is
    // undone, which this function then reads through the header.
    const tga_test::Decoded d = tga_test::reference_decode(file);
    EXPECT_EQ(d.error, "");
    // The low three bits drop the RLE flag, so types 9, 10 and 11 read as classes 1, 2 and 3 (10 &
    // 7 = 2, true colour).
    const unsigned image_class = file[2] & 7u;
    const unsigned pb = tga_test::bytes_per_pixel(file[16]);
    // The colour map begins after the 18-byte header and the image ID, whose length is byte 0.
    const std::size_t map_at = 18 + file[0];
    const unsigned first = tga_test::u16_at(file, 3);
    const unsigned entry = tga_test::bytes_per_pixel(file[7]);
    std::vector<Colour> out;
    // Steps one stored pixel at a time and stops before any trailing bytes too few for a whole
    // pixel.
    for (std::size_t i = 0; i + pb <= d.pixels.size(); i += pb) {
        const std::uint8_t* p = &d.pixels[i];
        if (image_class == 3) {
            // Gray copies its one value into R, G and B; a second byte, at 16 bits, is the alpha,
            // otherwise the pixel is opaque.
            out.push_back({p[0], p[0], p[0], pb == 2 ? p[1] : std::uint8_t{255}});
            continue;
        }
        if (image_class == 1) {
            const unsigned index = pb == 1 ? p[0] : tga_test::u16_at(d.pixels, i);
            // An index below the first entry, or past first + map length, has no entry to read.
            if (index < first || index - first >= tga_test::u16_at(file, 5)) {
                out.push_back({0, 0, 0, 0}); // no colour; only equal files compare equal here
                continue;
            }
            // Points at the map entry instead of the index; for example first 3, index 5 and
            // 3-byte entries give map_at + 6.
            p = &file[map_at + (index - first) * entry];
        }
        const unsigned bytes = image_class == 1 ? entry : pb;
        // Map entries and true-colour pixels are both stored B, G, R with an optional A, so one
        // read serves both; only 4-byte ones carry alpha.
        out.push_back({p[2], p[1], p[0], bytes == 4 ? p[3] : std::uint8_t{255}});
    }
    return out;
}

// Pixels stored as the file's format holds them, from a colour per pixel.
Bytes store(const TgaFile& f, const std::function<Colour(std::uint32_t)>& colour) {
    // Writes the bytes the file's class and depth expect, so image_class and pixel_bits must be
    // set before it is called.
    Bytes px;
    for (std::uint32_t i = 0; i < std::uint32_t{f.width} * f.height; ++i) {
        const Colour c = colour(i);
        if (f.image_class == 3) {
            px.push_back(c.r);
            if (f.pixel_bits == 16)
                px.push_back(c.a);
        } else {
            px.insert(px.end(), {c.b, c.g, c.r});
            if (f.pixel_bits == 32)
                px.push_back(c.a);
        }
    }
    return px;
}

// Runs of several lengths over `colours` distinct colours.
std::function<Colour(std::uint32_t)> palette_of(unsigned colours, bool gray, bool translucent) {
    return [=](std::uint32_t i) {
        // The multiplication wraps in 32 bits. Neighbouring indices often share the quotient i /
        // (1 + i % 5), which makes runs: i from 0 to 4 all give 0, so k is 0. For i = 7 the
        // quotient is 2, and with 40 colours k comes to 26.
        const std::uint32_t k = (i / (1 + i % 5)) * 2654435761u % colours;
        const auto v = static_cast<std::uint8_t>(k);
        // hi is nonzero only when there are more than 256 colours, so it keeps the colours above
        // 255 apart.
        const auto hi = static_cast<std::uint8_t>(k >> 8);
        if (gray)
            return Colour{v, v, v, 255};
        // With k = 26 this gives R 26, G 78, B 0, and when translucent an alpha of 26 % 7 * 40 =
        // 200.
        return Colour{v, static_cast<std::uint8_t>(v * 3 + hi), static_cast<std::uint8_t>(hi * 40),
                      translucent ? static_cast<std::uint8_t>(k % 7 * 40) : std::uint8_t{255}};
    };
}

// Builds an RLE true-colour image with a two-byte image ID, so each case also checks that the ID
// is copied.
TgaFile true_colour(unsigned bits, std::uint8_t descriptor,
                    const std::function<Colour(std::uint32_t)>& colour) {
    TgaFile f;
    f.pixel_bits = bits;
    f.width = 150; // some rows longer than a packet
    f.height = 7;
    f.descriptor = descriptor;
    f.packing = tga_test::Packing::rle_per_row;
    f.image_id = Bytes{'i', 'd'};
    f.pixels = store(f, colour);
    return f;
}

// An entry size a kept format copies from the input, whatever it says.
constexpr std::uint8_t kept = 0xff;

// kinds is the set of reformat flags passed to the converter; the last five fields are the header
// bytes the output is checked against.
struct Case {
    const char* name;
    TgaFile file;
    unsigned kinds;
    // The header the output must have, by the published table.
    std::uint8_t image_type, map_type, entry_bits, depth, alpha_bits;
};

// Each add names a case, the input it builds, the kinds allowed and the header bytes the output
// must have.
std::vector<Case> cases() {
    std::vector<Case> all;
    auto add = [&](const char* name, TgaFile f, unsigned kinds, std::uint8_t type,
                   std::uint8_t map_type, std::uint8_t entry_bits, std::uint8_t depth,
                   std::uint8_t alpha_bits) {
        all.push_back({name, std::move(f), kinds, type, map_type, entry_bits, depth, alpha_bits});
    };
    const auto many = palette_of(1000, false, false);
    const auto few = palette_of(40, false, false);
    const auto few_translucent = palette_of(40, false, true);
    const auto grays = palette_of(256, true, false);
    // Allows every default kind and adds the 32-bit map.
    const unsigned with_alpha_map = tga::reformat_default | tga::reformat_palette_alpha;
    add("opaque 32-bit loses its alpha", true_colour(32, 0x28, many), tga::reformat_default, 10, 0,
        0, 24, 0);
    add("opaque gray 32-bit becomes gray", true_colour(32, 0x08, grays), tga::reformat_default, 11,
        0, 0, 8, 0);
    add("gray 24-bit becomes gray", true_colour(24, 0x20, grays), tga::reformat_default, 11, 0, 0,
        8, 0);
    add("few colours become a 24-bit map", true_colour(24, 0x00, few), tga::reformat_default, 9, 1,
        24, 8, 0);
    add("few translucent colours keep their format: Pillow reads no 32-bit map",
        true_colour(32, 0x08, few_translucent), tga::reformat_default, 10, 0, kept, 32, 8);
    add("few translucent colours become a 32-bit map when asked",
        true_colour(32, 0x08, few_translucent), with_alpha_map, 9, 1, 32, 8, 8);
    add("a 32-bit map alone leaves opaque images alone", true_colour(24, 0x00, few),
        tga::reformat_palette_alpha, 10, 0, kept, 24, 0);
    add("a 24-bit map alone leaves translucent images alone",
        true_colour(32, 0x08, few_translucent), tga::reformat_palette, 10, 0, kept, 32, 8);
    add("opaque few colours take a 24-bit map, even with both maps allowed",
        true_colour(32, 0x08, few), with_alpha_map, 9, 1, 24, 8, 0);
    add("only the kinds asked for: alpha", true_colour(32, 0x08, grays), tga::reformat_alpha, 10, 0,
        0, 24, 0);
    add("only the kinds asked for: gray", true_colour(24, 0x00, few), tga::reformat_gray, 10, 0,
        kept, 24, 0);
    add("no kinds", true_colour(32, 0x08, grays), tga::reformat_none, 10, 0, kept, 32, 8);
    add("alpha the descriptor disowns is kept as it is", true_colour(32, 0x00, few_translucent),
        with_alpha_map, 10, 0, kept, 32, 0);
    add("many translucent colours", true_colour(32, 0x08, palette_of(1000, false, true)),
        with_alpha_map, 10, 0, kept, 32, 8);
    add(
        "16-bit colours are widened differently by readers",
        [] {
            // Keeps only the first two bytes per pixel of a 24-bit image, so the 16-bit pixels are
            // whatever those bytes were; descriptor 0x01 declares one alpha bit.
            TgaFile f = true_colour(24, 0x01, palette_of(3, false, false));
            f.pixel_bits = 16;
            f.pixels.resize(std::size_t{f.width} * f.height * 2);
            return f;
        }(),
        tga::reformat_default, 10, 0, kept, 16, 1);
    // With two distinct colours one raw packet costs 1 + 2 * 3 = 7 bytes, while a map would need 6
    // bytes of entries before a 3-byte packet of indices.
    TgaFile two_pixels = true_colour(24, 0x00, few);
    two_pixels.width = 2;
    two_pixels.height = 1;
    two_pixels.pixels = store(two_pixels, [](std::uint32_t i) {
        return Colour{static_cast<std::uint8_t>(i), 2, 3, 255};
    });
    add("a map costing more than it saves", two_pixels, tga::reformat_default, 10, 0, kept, 24, 0);
    TgaFile gray_alpha = true_colour(16, 0x08, grays);
    // The class is changed after true_colour has stored the pixels, so they are stored again in
    // the gray layout.
    gray_alpha.image_class = 3;
    gray_alpha.pixels = store(gray_alpha, grays);
    add("16-bit gray is read differently by readers", gray_alpha, tga::reformat_default, 11, 0,
        kept, 16, 8);
    TgaFile mapped = true_colour(24, 0x00, few);
    mapped.image_class = 1;
    mapped.pixel_bits = 8;
    mapped.colour_map = true;
    mapped.cmap_length = 300;
    mapped.pixels.clear();
    // Indices run from 3 to 22 and change every 9 pixels, so 20 of the 300 entries are used.
    for (std::uint32_t i = 0; i < std::uint32_t{mapped.width} * mapped.height; ++i)
        mapped.pixels.push_back(static_cast<std::uint8_t>(3 + (i / 9) % 20));
    add("a map of 300 entries, 20 used, shrinks to them", mapped, tga::reformat_default, 9, 1, 24,
        8, 0);
    mapped.cmap_first = 3;
    add("a map starting after entry 0 is read differently by readers", mapped,
        tga::reformat_default, 9, 1, 24, 8, 0);
    mapped.cmap_first = 0;
    // With only 10 entries from index 0, indices 13 to 22 point past the map, and rgba_of reads
    // them all as the same empty colour.
    mapped.cmap_length = 10;
    add("an index outside the map keeps the format", mapped, tga::reformat_default, 9, 1, 24, 8, 0);
    // The input is 32-bit true colour that also carries a 4-entry map which its pixels never use.
    TgaFile unused_map = true_colour(32, 0x08, many);
    unused_map.colour_map = true;
    unused_map.cmap_length = 4;
    add("a map beside true colour is kept with its format", unused_map, tga::reformat_default, 10,
        1, 24, 32, 8);
    TgaFile stamped = true_colour(32, 0x08, many);
    stamped.footer = true;
    stamped.extension_area = true;
    stamped.postage_stamp = true;
    add("a postage stamp keeps the format", stamped, tga::reformat_default, 10, 0, kept, 32, 8);
    return all;
}

TEST(Reformat, EachImageTakesTheSmallestFormatThatShowsTheSamePixels) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Bytes in = tga_test::build(c.file);
        Bytes out;
        const tga::Error e = tga::convert_in_memory(in, out, c.kinds);
        ASSERT_FALSE(e) << e.detail;
        // Each field is checked against the byte table above, and the message names the field on
        // failure.
        EXPECT_EQ(out[1], c.map_type) << "colour-map type";
        EXPECT_EQ(out[2], c.image_type) << "image type";
        // For a kept format the entry size is whatever the input declared, so kept compares
        // against input byte 7.
        EXPECT_EQ(out[7], c.entry_bits == kept ? in[7] : c.entry_bits) << "colour-map entry size";
        EXPECT_EQ(out[16], c.depth) << "pixel depth";
        EXPECT_EQ(out[17] & 0x0f, c.alpha_bits) << "alpha bits";
        EXPECT_EQ(out[17] & 0x30, in[17] & 0x30) << "origin";
        // Bytes 8 to 15 hold the x and y origin, width and height, none of which a reformat may
        // change.
        EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 16), Bytes(in.begin() + 8, in.begin() + 16))
            << "origin and size";
        EXPECT_EQ(Bytes(out.begin() + 18, out.begin() + 18 + in[0]),
                  Bytes(in.begin() + 18, in.begin() + 18 + in[0]))
            << "image ID";
        // Every pixel of the output must show the same RGBA as the input, however each one is
        // stored.
        EXPECT_EQ(rgba_of(out), rgba_of(in));
        // Setting bit 3 turns the input's type into its RLE form (2 to 10, 1 to 9, 3 to 11); an
        // output header equal to that means the format was kept.
        Bytes kept_header(in.begin(), in.begin() + 18);
        kept_header[2] |= 8;
        if (Bytes(out.begin(), out.begin() + 18) == kept_header) {
            Bytes plain;
            ASSERT_FALSE(tga::convert_in_memory(in, plain));
            EXPECT_EQ(out, plain) << "a kept format is written as without kinds";
        } else {
            // A new map that the converter wrote must start at entry 0.
            EXPECT_EQ(tga_test::u16_at(out, 3), 0) << "first entry";
        }
    }
}

TEST(Reformat, AllKindsTogetherAreNeverLargerThanAnyAlone) {
    const unsigned every_kind = tga::reformat_default | tga::reformat_palette_alpha;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Bytes in = tga_test::build(c.file);
        Bytes all;
        ASSERT_FALSE(tga::convert_in_memory(in, all, every_kind));
        // Tries every flag value below the combined mask, including none, and the output for all
        // kinds must never be larger than any of them.
        for (unsigned kinds = 0; kinds < every_kind; ++kinds) {
            Bytes some;
            ASSERT_FALSE(tga::convert_in_memory(in, some, kinds));
            EXPECT_LE(all.size(), some.size()) << "kinds " << kinds;
        }
    }
}

TEST(Reformat, MapListsColoursInTheOrderTheyFirstAppear) {
    TgaFile f = true_colour(24, 0x00, [](std::uint32_t i) {
        static const Colour order[] = {{9, 9, 1, 255}, {1, 2, 3, 255}, {200, 0, 0, 255}};
        return order[(i / 50) % 3];
    });
    // This colour function replaces the pixels stored just above; i / 151 shifts the pattern as i
    // grows.
    f.pixels = store(f, [](std::uint32_t i) {
        static const Colour order[] = {{9, 9, 1, 255}, {1, 2, 3, 255}, {200, 0, 0, 255}};
        return order[(i / 50 + i / 151) % 3];
    });
    Bytes out;
    // Pixel 0 is (9,9,1), pixel 50 is (1,2,3) and pixel 100 is (200,0,0), so the map holds them in
    // that order, stored B, G, R from byte 20 (18 + ID length 2).
    ASSERT_FALSE(tga::convert_in_memory(tga_test::build(f), out, tga::reformat_palette));
    ASSERT_EQ(out[2], 9);
    EXPECT_EQ(tga_test::u16_at(out, 5), 3);
    EXPECT_EQ(Bytes(out.begin() + 20, out.begin() + 29), (Bytes{1, 9, 9, 3, 2, 1, 0, 0, 200}));
}

// A whole file pinned to the TGA 2.0 tables: header bytes 1 (colour-map type 1), 2 (image
// type 9, RLE colour-mapped), 3-4 (first entry index 0), 5-6 (map length 3), 7 (entry size
// 32), 16 (pixel depth 8), 17 (alpha bits 8, origin kept); then the map, each entry stored
// B, G, R, A; then one raw packet (count - 1 = 11) of the indices.
TEST(Reformat, ThirtyTwoBitMapFollowsThePublishedTables) {
    static const Colour colours[] = {{10, 20, 30, 40}, {1, 2, 3, 255}, {200, 100, 50, 0}};
    // Descriptor 0x28 declares 8 alpha bits with origin bit 5 set, and the expected header keeps
    // it.
    TgaFile f = true_colour(32, 0x28, [](std::uint32_t i) { return colours[i % 3]; });
    f.width = 12;
    f.height = 1;
    f.image_id.clear();
    f.pixels = store(f, [](std::uint32_t i) { return colours[i % 3]; });
    Bytes out;
    ASSERT_FALSE(tga::convert_in_memory(tga_test::build(f), out, tga::reformat_palette_alpha));
    // Indices 0, 1, 2 repeat with no two equal neighbours, so a single raw packet of 12 indices is
    // smallest.
    const Bytes expected = {
        0,  1,  9,  0,  0, 3, 0, 32,  0,  0,   0,   0, 12, 0, 1, 0, 8, 0x28, // header
        30, 20, 10, 40, 3, 2, 1, 255, 50, 100, 200, 0,                       // map
        11, 0,  1,  2,  0, 1, 2, 0,   1,  2,   0,   1, 2,                    // pixels
    };
    EXPECT_EQ(out, expected);
}

// An attributes type of 0 to 2 says the alpha is nothing to show: readers differ on whether
// they show it, so no 32-bit map may declare it.
TEST(Reformat, AlphaTheAttributesTypeDisownsGetsNoMap) {
    for (const std::uint8_t attributes_type : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(int{attributes_type});
        TgaFile f = true_colour(32, 0x08, palette_of(40, false, true));
        f.footer = true;
        f.extension_area = true;
        Bytes in = tga_test::build(f);
        // Byte 494 of the extension area is patched after building, so only the attributes type
        // differs between rounds.
        in[tga_test::read_tail(in).extension + 494] = attributes_type;
        Bytes out;
        ASSERT_FALSE(tga::convert_in_memory(in, out, tga::reformat_palette_alpha));
        // Types 3 and 4 allow a 32-bit map (type 9); types 0 to 2 leave the image as true colour
        // (type 10).
        EXPECT_EQ(out[2], attributes_type >= 3 ? 9 : 10);
        EXPECT_EQ(out[tga_test::read_tail(out).extension + 494], attributes_type)
            << "a kept alpha keeps its attributes type";
        EXPECT_EQ(rgba_of(out), rgba_of(in));
    }
}

// The tail comes along as it does without kinds; only the attributes type says the alpha
// is gone (TGA 2.0 extension area byte 494: 0, no alpha data), or keeps saying what the alpha
// is where a 32-bit map keeps it.
TEST(Reformat, TailIsKeptAndTheAttributesTypeFollowsTheAlpha) {
    struct Row {
        const char* name;
        std::function<Colour(std::uint32_t)> colour;
        std::uint8_t attributes_type;
    };
    const Row rows[] = {
        {"alpha dropped", palette_of(1000, false, false), 0},
        {"alpha dropped into a map", palette_of(40, false, false), 0},
        {"alpha kept in a 32-bit map", palette_of(40, false, true), 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TgaFile f = true_colour(32, 0x08, row.colour);
        f.footer = true;
        f.extension_area = true;
        f.scan_line_table = true;
        f.colour_correction = true;
        f.gap_after_pixels = {0xaa, 0xbb};
        f.developer_fields = {{7, Bytes{1, 2, 3}}, {9, Bytes{4, 5}}};
        const Bytes in = tga_test::build(f);
        Bytes out;
        ASSERT_FALSE(
            tga::convert_in_memory(in, out, tga::reformat_default | tga::reformat_palette_alpha));
        // A depth other than 32 shows that every row was reformatted, so the tail offsets had to
        // move.
        ASSERT_NE(out[16], 32);
        const tga_test::Tail a = tga_test::read_tail(in);
        const tga_test::Tail b = tga_test::read_tail(out);
        ASSERT_TRUE(b.footer);
        EXPECT_EQ(out[b.extension + 494], row.attributes_type);
        // Every byte of the extension area but the moved offsets and the attributes type.
        for (std::size_t i = 0; i < 482; ++i)
            ASSERT_EQ(out[b.extension + i], in[a.extension + i]) << "extension byte " << i;
        // Compares the 2048-byte colour-correction table of the input and the output.
        EXPECT_EQ(
            Bytes(out.begin() + b.colour_correction, out.begin() + b.colour_correction + 2048),
            Bytes(in.begin() + a.colour_correction, in.begin() + a.colour_correction + 2048));
        const tga_test::Decoded d = tga_test::reference_decode(out);
        // Each 4-byte scan-line entry must give where its row starts in the new pixel data.
        for (std::size_t y = 0; y < f.height; ++y)
            EXPECT_EQ(tga_test::u32_at(out, b.scan_lines + 4 * y), d.row_starts[y]) << y;
        EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(d.pixel_end),
                        out.begin() + static_cast<std::ptrdiff_t>(d.pixel_end) + 2),
                  (Bytes{0xaa, 0xbb}))
            << "the gap after the pixels";
        // The developer directory begins with a 16-bit count, followed by 10-byte entries whose
        // offset field sits 2 bytes in.
        ASSERT_EQ(tga_test::u16_at(out, b.developer), f.developer_fields.size());
        for (std::size_t k = 0; k < f.developer_fields.size(); ++k) {
            const std::uint32_t at = tga_test::u32_at(out, b.developer + 2 + 10 * k + 2);
            const Bytes& data = f.developer_fields[k].data;
            EXPECT_EQ(Bytes(out.begin() + at, out.begin() + at + data.size()), data) << k;
        }
    }
}

TEST(Reformat, VerificationRefusesAnOutputThatShowsOtherPixels) {
    const Bytes in = tga_test::build(true_colour(32, 0x08, palette_of(40, false, false)));
    struct Damage {
        const char* name;
        std::size_t at; // from the start of the colour map
    };
    // The offsets count a map of 40 entries of 3 bytes, so 40 * 3 + 2 lands past the map, inside
    // the pixel data.
    for (const Damage& damage : {Damage{"a map entry", 5}, Damage{"a pixel", 40 * 3 + 2}}) {
        SCOPED_TRACE(damage.name);
        tga::MemorySource source(in);
        Bytes out;
        tga::VectorSink sink(out);
        tga::Conversion conversion;
        // encode fills conversion, which verify then uses to compare the source with a written
        // output.
        ASSERT_FALSE(tga::encode(source, sink, tga::reformat_default, conversion));
        // The damage offsets count from a colour map, so the output must be colour-mapped.
        ASSERT_EQ(out[2], 9);
        tga::MemorySource written(out);
        // The untouched output passes verification before one bit of it is flipped.
        ASSERT_FALSE(tga::verify(source, written, conversion));
        out[18 + in[0] + damage.at] ^= 0x01;
        tga::MemorySource damaged(out);
        EXPECT_EQ(tga::verify(source, damaged, conversion).code, tga::ErrorCode::verify_failed);
    }
}

TEST(Reformat, FormatNamesFollowTheHeader) {
    const struct {
        std::array<std::uint8_t, 18> header;
        const char* name;
    } rows[] = {
        {{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8}, "true-colour 32-bit"},
        {{0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0}, "grayscale 8-bit"},
        {{0, 1, 9, 0, 0, 2, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0},
         "colour-mapped 8-bit, 24-bit map"},
        {{0, 1, 9, 0, 0, 2, 0, 32, 0, 0, 0, 0, 1, 0, 1, 0, 8, 8},
         "colour-mapped 8-bit, 32-bit map"},
    };
    // Each name comes from the 18 header bytes alone: image type, map entry size and pixel depth.
    for (const auto& row : rows)
        EXPECT_EQ(tga::pixel_format_name(row.header), row.name);
}

} // namespace
