// Every area after the pixel data that the conversion writes into (the scan-line table, the
// moved offset fields) checked against every area it keeps byte for byte. An overlap is a
// file that lies about its layout: malformed, and nothing is written.

#include "tga/converter.h"
#include "tga_builder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using tga::ErrorCode;
using tga_test::Bytes;

// Offset fields of the TGA 2.0 extension area, from the format's published table.
constexpr std::size_t colour_correction_field = 482;
constexpr std::size_t postage_stamp_field = 486;
constexpr std::size_t scan_line_field = 490;

void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Laid out by the builder as: pixels, a 20-byte developer field, developer directory,
// postage stamp, colour-correction table, extension area, scan-line table, footer.
Bytes full_tail() {
    tga_test::TgaFile f;
    f.width = 6;
    f.height = 4;
    f.pixels = tga_test::textured_pixels(f.width, f.height, 3, 3);
    f.footer = f.extension_area = f.scan_line_table = f.postage_stamp = f.colour_correction = true;
    f.developer_fields = {{1, Bytes(20, 0x5a)}};
    return tga_test::build(f);
}

struct Places {
    std::uint32_t ext, dir, field, stamp, correction;
};

Places places_of(const Bytes& b) {
    const tga_test::Tail t = tga_test::read_tail(b);
    return {t.extension, t.developer, tga_test::u32_at(b, t.developer + 2 + 2), t.postage_stamp,
            t.colour_correction};
}

struct OverlapCase {
    const char* name;
    std::function<void(Bytes&, const Places&)> damage;
    const char* reason; // a part of the error's detail naming what was overlapped
};

TEST(TailOverlap, EachOverlapIsMalformed) {
    const OverlapCase cases[] = {
        {"scan-line table over the extension area's author name",
         [](Bytes& b, const Places& p) { set32(b, p.ext + scan_line_field, p.ext + 2); },
         "extension area"},
        {"scan-line table over the extension area's offset fields",
         [](Bytes& b, const Places& p) {
             set32(b, p.ext + scan_line_field, p.ext + colour_correction_field);
         },
         "scan-line table overlaps an offset field"},
        {"scan-line table over the postage stamp",
         [](Bytes& b, const Places& p) { set32(b, p.ext + scan_line_field, p.stamp); },
         "postage stamp"},
        {"scan-line table over the colour-correction table",
         [](Bytes& b, const Places& p) { set32(b, p.ext + scan_line_field, p.correction + 100); },
         "colour-correction table"},
        {"scan-line table over developer data",
         [](Bytes& b, const Places& p) { set32(b, p.ext + scan_line_field, p.field); },
         "developer field"},
        {"scan-line table over the developer directory",
         // From the entry's size field on: after the directory's own offset field.
         [](Bytes& b, const Places& p) { set32(b, p.ext + scan_line_field, p.dir + 8); },
         "developer directory"},
        {"colour-correction table over the extension area's offset fields",
         [](Bytes& b, const Places& p) {
             const auto footer = static_cast<std::uint32_t>(b.size() - 26);
             set32(b, p.ext + colour_correction_field, footer - 2048);
         },
         "colour-correction table"},
        {"postage stamp over the colour-correction offset",
         [](Bytes& b, const Places& p) {
             // A 2 x 1 stamp starting in the gamma field spans bytes 480 to 487.
             b[p.ext + 480] = 2;
             b[p.ext + 481] = 1;
             set32(b, p.ext + postage_stamp_field, p.ext + 480);
         },
         "postage stamp"},
        {"developer field over the extension area's offsets",
         [](Bytes& b, const Places& p) {
             set32(b, p.dir + 2 + 2, p.ext + 480);
             set32(b, p.dir + 2 + 6, 10);
         },
         "developer field"},
        {"developer directory inside the extension area",
         [](Bytes& b, const Places& p) {
             // One entry whose offset field lands on the author name's bytes.
             b[p.ext + 10] = 1;
             b[p.ext + 11] = 0;
             set32(b, p.ext + 14, p.field);
             set32(b, p.ext + 18, 3);
             set32(b, b.size() - 22, p.ext + 10);
         },
         "extension area"},
    };
    for (const OverlapCase& c : cases) {
        Bytes file = full_tail();
        c.damage(file, places_of(file));
        Bytes out;
        const tga::Error e = tga::convert_in_memory(file, out);
        EXPECT_EQ(e.code, ErrorCode::malformed) << c.name << ": " << e.detail;
        EXPECT_NE(std::string(e.detail).find(c.reason), std::string::npos)
            << c.name << ": " << e.detail;
    }
}

TEST(TailOverlap, AreasThatOnlyKeepBytesMayShareThem) {
    // Two areas copied as they are cannot disturb each other: a developer field naming the
    // postage stamp's bytes is still a readable file.
    Bytes file = full_tail();
    const Places p = places_of(file);
    set32(file, p.dir + 2 + 2, p.stamp);
    Bytes out;
    const tga::Error e = tga::convert_in_memory(file, out);
    EXPECT_FALSE(e) << e.detail;
}

} // namespace
