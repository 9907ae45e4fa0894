// In-process speed of the row encoder and of a whole in-memory conversion (encode + verify).
// Inputs: the built-in textures, plus any uncompressed TGA files named in the environment
// variable NCONVERT_BENCH_FILES (separated by ':'), so the comparison script can time
// exactly the files it gives the other encoders. Rates are pixel bytes per second.

#include "texture_generator.h"
#include "tga/converter.h"
#include "tga/header.h"
#include "tga/row_encoder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One input for both benchmarks: its label, the whole file, and the layout that read_layout filled
// in, which the benchmarks use to index rows.
struct Image {
    std::string name;
    std::vector<std::uint8_t> file;
    tga::Layout layout;
};

// Reads in 64 KiB chunks. A path that cannot be opened gives an empty vector rather than an error.
std::vector<std::uint8_t> read_all(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t buf[1 << 16];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// Writes type 2 into byte 2 and little-endian width and height into bytes 12 to 15, whatever the
// texture's image_class. Descriptor byte 17 stays 0.
std::vector<std::uint8_t> in_memory_file(const texture::Texture& t) {
    const unsigned pb = (t.pixel_bits + 7) / 8;
    std::vector<std::uint8_t> file(18);
    file[2] = 2;
    file[12] = static_cast<std::uint8_t>(t.width);
    file[13] = static_cast<std::uint8_t>(t.width >> 8);
    file[14] = static_cast<std::uint8_t>(t.height);
    file[15] = static_cast<std::uint8_t>(t.height >> 8);
    file[16] = static_cast<std::uint8_t>(t.pixel_bits);
    // Header plus width × height × bytes per pixel: 2048 × 2048 × 4 adds 16,777,216 bytes.
    file.resize(18 + std::size_t{t.width} * t.height * pb);
    for (std::uint32_t y = 0; y < t.height; ++y)
        texture::make_row(t, y, &file[18 + std::size_t{y} * t.width * pb]);
    return file;
}

void encode_rows(benchmark::State& state, const Image& image) {
    const tga::Layout& l = image.layout;
    // out holds one row at most and is reused, so each encode call writes from its start.
    tga::RowEncoder encoder(l.width);
    std::vector<std::uint8_t> out(tga::RowEncoder::max_encoded_size(l.width, l.pixel_bytes));
    std::size_t encoded = 0;
    for (auto _ : state) {
        encoded = 0;
        const std::uint8_t* row = &image.file[l.pixel_data_offset];
        for (std::uint32_t y = 0; y < l.height; ++y, row += l.row_bytes)
            encoded += encoder.encode(row, l.width, l.pixel_bytes, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts raw pixel bytes, not file bytes. ratio is encoded size over raw size from
    // one pass, so 0.25 means the rows shrank to a quarter.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * l.row_bytes * l.height));
    state.counters["ratio"] =
        static_cast<double>(encoded) / static_cast<double>(l.row_bytes * l.height);
}

void convert_whole(benchmark::State& state, const Image& image) {
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        // A set Error marks the run as failed. out is reused across iterations.
        if (tga::convert_in_memory(image.file, out))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.layout.row_bytes *
                                                      image.layout.height));
}

// A function-local static. The registered lambdas hold references into it, so images must not be
// added after registration.
std::vector<Image>& images() {
    static std::vector<Image> all;
    return all;
}

void add_image(std::string name, std::vector<std::uint8_t> file) {
    Image image{std::move(name), std::move(file), {}};
    // Files it cannot parse, or that are already RLE, are skipped, because encode_rows reads raw
    // rows straight from the file.
    if (tga::read_layout(image.file, image.file.size(), image.layout) ||
        image.layout.input_is_rle) {
        std::fprintf(stderr, "skipping %s: not an uncompressed TGA we read\n", image.name.c_str());
        return;
    }
    images().push_back(std::move(image));
}

} // namespace

int main(int argc, char** argv) {
    add_image("sprite_rgba32_2048",
              in_memory_file({"", texture::Kind::sprite, 2, 32, 2048, 2048, false}));
    add_image("photo_rgb24_1024",
              in_memory_file({"", texture::Kind::photo, 2, 24, 1024, 1024, false}));
    add_image("ui_rgba32_1024", in_memory_file({"", texture::Kind::ui, 2, 32, 1024, 1024, false}));
    add_image("mask_l8_1024", in_memory_file({"", texture::Kind::mask, 3, 8, 1024, 1024, false}));
    if (const char* list = std::getenv("NCONVERT_BENCH_FILES")) {
        std::string all = list;
        // Runs while start <= size so the last segment is read. "a.tga::b.tga" yields "a.tga", ""
        // (skipped) and "b.tga", and npos from find is clamped to the size.
        for (std::size_t start = 0; start <= all.size();) {
            const std::size_t end = std::min(all.find(':', start), all.size());
            const std::string path = all.substr(start, end - start);
            if (!path.empty())
                add_image(path, read_all(path));
            start = end + 1;
        }
    }
    for (const Image& image : images()) {
        benchmark::RegisterBenchmark(("encode_rows/" + image.name).c_str(),
                                     [&image](benchmark::State& s) { encode_rows(s, image); });
        benchmark::RegisterBenchmark(("convert_in_memory/" + image.name).c_str(),
                                     [&image](benchmark::State& s) { convert_whole(s, image); });
    }
    // Called after registration, so flags such as --benchmark_filter apply to the benchmarks added
    // above.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
