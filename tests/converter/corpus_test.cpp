// Real files written by other programs, read in place. Every well-formed one must come back
// pixel-exact with its metadata; every malformed one must fail with exactly its class.

#include "conversion_checks.h"
#include "tga/converter.h"
#include "tga_builder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using tga::ErrorCode;

const fs::path corpus = TARNWICK_CORPUS_DIR;

// Like libspng's crashers list: each damaged file and the one answer it must get.
const std::map<std::string, ErrorCode> failures = {
    {"image-rs/regression/bad-color-map.tga", ErrorCode::malformed},                // zero width
    {"image-rs/regression/flip-zero-height.tga", ErrorCode::unsupported},           // type 163
    {"image-rs/regression/flip-zero-height2.tga", ErrorCode::unsupported},          // type 0
    {"image-rs/regression/orientation-zero-width.tga", ErrorCode::unsupported},     // type 0
    {"image-rs/regression/overfull-image.tga", ErrorCode::truncated},               // 3 data bytes
    {"image-rs/regression/sixteen-bit-gray-colormap.tga", ErrorCode::unsupported},  // type 0
    {"image-rs/regression/sixteen-bit-gray-colormap2.tga", ErrorCode::unsupported}, // 32-bit gray
    {"image-rs/regression/slice-copy-length.tga", ErrorCode::truncated},            // no pixel data
    {"pillow/cross_scan_line_truncated.tga", ErrorCode::truncated},
    {"pillow/p_8.tga", ErrorCode::unsupported}, // 8-bit colour-map entries, header only
};

std::vector<std::string> corpus_files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".tga")
            names.push_back(fs::relative(entry.path(), corpus).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Corpus, IsThere) {
    ASSERT_TRUE(fs::is_directory(corpus)) << "no corpus at " << corpus;
    for (const auto& [name, code] : failures)
        EXPECT_TRUE(fs::is_regular_file(corpus / name)) << name;
}

TEST(Corpus, DamagedFilesFailWithTheirClass) {
    for (const auto& [name, expected] : failures) {
        const tga_test::Bytes in = tga_test::read_file((corpus / name).string());
        tga_test::Bytes out;
        const tga::Error e = tga::convert_in_memory(in, out);
        EXPECT_EQ(e.code, expected) << name << ": " << e.detail;
    }
}

TEST(Corpus, EveryOtherFileIsReencodedLosslessly) {
    int converted = 0;
    for (const std::string& name : corpus_files()) {
        if (failures.count(name))
            continue;
        SCOPED_TRACE(name);
        const tga_test::Bytes in = tga_test::read_file((corpus / name).string());
        tga_test::Bytes out;
        const tga::Error e = tga::convert_in_memory(in, out);
        ASSERT_FALSE(e) << e.detail;
        tga_test::expect_converted(in, out);
        // Another writer's row-bounded RLE is one valid encoding; ours is never longer.
        const tga_test::Decoded d = tga_test::reference_decode(in);
        if ((in[2] & 8) && !d.packets_cross_rows) {
            EXPECT_LE(out.size(), in.size());
        }
        ++converted;
    }
    EXPECT_GT(converted, 0);
}

TEST(Corpus, CrossScanLineFileDecodesToItsFourPixels) {
    const tga_test::Bytes in =
        tga_test::read_file((corpus / "pillow/cross_scan_line.tga").string());
    tga_test::Bytes out;
    ASSERT_FALSE(tga::convert_in_memory(in, out));
    const tga_test::Decoded d = tga_test::reference_decode(out);
    EXPECT_EQ(d.pixels, (tga_test::Bytes{0x00, 0xff, 0xff, 0x00}));
    EXPECT_FALSE(d.packets_cross_rows);
}

} // namespace
