// Inputs that once crashed, hung or misled the converter, each with the one answer it must
// get now, so a later change cannot bring one back. Every file in the folder is listed here
// and every listed file is there: README.md beside them says what each one did.

#include "conversion_checks.h"
#include "tga/converter.h"
#include "tga_builder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tga::ErrorCode;

const fs::path crashers = TARNWICK_CRASHERS_DIR;

const std::map<std::string, ErrorCode> expected = {
    {"key-colour-aspect-gamma.tga", ErrorCode::none},
    {"extension-size-494.tga", ErrorCode::none},
    {"extension-size-0.tga", ErrorCode::none},
    {"scan-lines-onto-extension-fields.tga", ErrorCode::malformed},
    {"scan-lines-onto-own-offsets.tga", ErrorCode::malformed},
    {"scan-lines-onto-stamp.tga", ErrorCode::malformed},
    {"scan-lines-onto-colour-correction.tga", ErrorCode::malformed},
    {"scan-lines-onto-developer-field.tga", ErrorCode::malformed},
};

TEST(Crashers, EveryFileIsListedAndEveryListedFileIsThere) {
    std::vector<std::string> present;
    for (const auto& entry : fs::directory_iterator(crashers))
        if (entry.path().extension() == ".tga")
            present.push_back(entry.path().filename().string());
    std::sort(present.begin(), present.end());
    std::vector<std::string> listed;
    for (const auto& [name, code] : expected)
        listed.push_back(name);
    EXPECT_EQ(present, listed);
}

TEST(Crashers, EachGetsItsOneAnswer) {
    for (const auto& [name, code] : expected) {
        SCOPED_TRACE(name);
        const tga_test::Bytes in = tga_test::read_file((crashers / name).string());
        tga_test::Bytes out;
        const tga::Error e = tga::convert_in_memory(in, out);
        EXPECT_EQ(e.code, code) << e.detail;
        if (code == ErrorCode::none && !e)
            tga_test::expect_converted(in, out);
    }
}

} // namespace
