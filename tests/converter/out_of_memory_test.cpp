// Out of memory is a failure like the others: the file it was about, the class, the reason,
// and nothing at the output. Every large allocation of this test program fails while armed.

#include "convert_file.h"
#include "failure_line.h"
#include "tga_builder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <string>

namespace {
std::atomic<bool> refuse_large{false};
constexpr std::size_t large = 16 * 1024;
} // namespace

void* operator new(std::size_t n) {
    if (refuse_large.load() && n >= large)
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return ::operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;

TEST(OutOfMemory, KeepsTheOneLineFormAndLeavesNoOutput) {
    // Portable to every system the converter runs on: a fresh folder of the test's own.
    const fs::path dir =
        fs::temp_directory_path() / ("nconvert-oom-" + std::to_string(std::random_device{}()));
    ASSERT_TRUE(fs::create_directory(dir));
    tga_test::TgaFile f;
    f.width = 2048;
    f.height = 4;
    f.pixels = tga_test::textured_pixels(f.width, f.height, 3, 2);
    const tga_test::Bytes bytes = tga_test::build(f);
    const fs::path input = dir / "in.tga", output = dir / "out.tga";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    refuse_large = true;
    const std::string input_name = input.string(), output_name = output.string();
    const nconvert::FileOutcome outcome =
        nconvert::convert_file(input_name.c_str(), output_name.c_str());
    refuse_large = false;

    EXPECT_EQ(outcome.exit_code, nconvert::exit_internal);
    EXPECT_EQ(nconvert::failure_line(outcome.file, outcome.what, outcome.detail),
              "nconvert: " + input.string() + ": internal error: out of memory\n");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

} // namespace
