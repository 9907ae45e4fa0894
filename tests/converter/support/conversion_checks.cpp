/*
 * Checks that a converted TGA matches its input by decoding both with the plain reference reader
 * and comparing them part by part. expect_converted compares the header, the image ID and colour
 * map, and the pixels. It then passes both pixel ends and the output's row starts to
 * expect_tail_moved. That helper walks the offset fields of the footer, the extension area and the
 * developer directory. It requires each non-zero one to have moved by the shift in where pixel
 * data ends, marks those bytes as handled, and requires every other tail byte to be unchanged.
 */
#include "conversion_checks.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tga_test {

// Compares the tail after the pixel data: every byte equal except the offsets, which must be
// moved by `delta`, and the scan-line table, which must name the output's own rows.
static void expect_tail_moved(const Bytes& in, std::uint64_t in_end, const Bytes& out,
                              std::uint64_t out_end, const std::vector<std::uint64_t>& out_rows) {
    // Equal tail lengths let each tail byte be compared at the same relative position, which the
    // final loop depends on.
    ASSERT_EQ(in.size() - in_end, out.size() - out_end) << "tail length changed";
    // For example, pixels ending at 500 in the input and at 460 in the output give -40, so each
    // non-zero offset must fall by 40.
    const std::int64_t delta =
        static_cast<std::int64_t>(out_end) - static_cast<std::int64_t>(in_end);
    const tga_test::Tail a = tga_test::read_tail(in);
    const tga_test::Tail b = tga_test::read_tail(out);
    ASSERT_EQ(a.footer, b.footer);
    std::vector<bool> checked(in.size() - in_end, false);
    auto expect_moved = [&](std::uint64_t at_in, const char* what) {
        const std::uint32_t old_value = tga_test::u32_at(in, at_in);
        // A zero offset marks an absent area, so its bytes are left to the plain equality check at
        // the end.
        if (old_value == 0)
            return;
        EXPECT_EQ(tga_test::u32_at(out, at_in + delta), old_value + delta) << what;
        for (int i = 0; i < 4; ++i)
            checked[at_in - in_end + i] = true;
    };
    if (a.footer) {
        expect_moved(in.size() - 26, "footer: extension offset");
        expect_moved(in.size() - 22, "footer: developer offset");
    }
    if (a.extension) {
        // Offset fields at 482, 486 and 490 of the TGA 2.0 extension area.
        expect_moved(a.extension + 482, "colour-correction offset");
        expect_moved(a.extension + 486, "postage-stamp offset");
        expect_moved(a.extension + 490, "scan-line table offset");
        if (a.scan_lines) {
            // The expected values come from decoding the output, so the table must name where each
            // output row's first packet starts, not the input's offsets.
            for (std::size_t r = 0; r < out_rows.size(); ++r) {
                EXPECT_EQ(tga_test::u32_at(out, b.scan_lines + 4 * r), out_rows[r]) << "row " << r;
                for (int i = 0; i < 4; ++i)
                    checked[a.scan_lines + 4 * r - in_end + i] = true;
            }
        }
    }
    if (a.developer) {
        const std::uint16_t count = tga_test::u16_at(in, a.developer);
        for (std::uint16_t k = 0; k < count; ++k)
            expect_moved(a.developer + 2 + 10 * k + 2, "developer field offset");
    }
    // Bytes not claimed by an offset or a table entry, such as area contents and gaps, must be
    // identical.
    for (std::size_t i = 0; i < checked.size(); ++i)
        if (!checked[i]) {
            ASSERT_EQ(out[out_end + i], in[in_end + i]) << "tail byte " << i;
        }
}

void expect_converted(const Bytes& in, const Bytes& out) {
    const tga_test::Decoded a = tga_test::reference_decode(in);
    const tga_test::Decoded b = tga_test::reference_decode(out);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    // Setting bit 3 gives the RLE type of the same class; for example, 2 becomes 10, and an input
    // already of RLE type stays the same.
    EXPECT_EQ(out[2], in[2] | 8) << "image type";
    for (std::size_t i = 0; i < 18; ++i)
        if (i != 2) {
            EXPECT_EQ(out[i], in[i]) << "header byte " << i;
        }
    // Bytes from 18 up to the first row's start hold the image ID and colour map.
    const std::size_t pixel_start = static_cast<std::size_t>(a.row_starts.at(0));
    EXPECT_TRUE(std::equal(in.begin() + 18, in.begin() + pixel_start, out.begin() + 18))
        << "image ID or colour map";
    EXPECT_EQ(b.pixels, a.pixels);
    EXPECT_FALSE(b.packets_cross_rows);
    expect_tail_moved(in, a.pixel_end, out, b.pixel_end, b.row_starts);
}

} // namespace tga_test
