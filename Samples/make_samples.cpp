// Writes the sample images that ship beside the program. They are made here rather
// than copied so that their content is ours and easy to change: flat UI art and sprites
// where run-length encoding pays off, and noise where it does not.
//
// Usage: make_samples <output folder>

#include "TgaFiles.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Image {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    Bytes pixels; // rows in stored order
};

enum ImageType : std::uint8_t {
    kColourMapped = 1,
    kTrueColour = 2,
    kGray = 3,
    kTrueColourRle = 10
};

struct Header {
    ImageType type;
    int bitsPerPixel;
    std::uint8_t descriptor; // alpha bits, bit 5 set for top-down rows
    std::string id;
    Bytes colourMap; // 24-bit entries
    bool footer = false;
};

QByteArray bytes(const Bytes& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()),
                      static_cast<qsizetype>(data.size()));
}

// Run-length samples are packed greedily by EncodeTga, so the converter has something
// left to gain.
void write(const std::filesystem::path& path, const Header& h, const Image& image) {
    TgaLayout layout;
    layout.type = h.type;
    layout.bitsPerPixel = h.bitsPerPixel;
    layout.descriptor = h.descriptor;
    layout.id = QByteArray::fromStdString(h.id);
    layout.colourMap = bytes(h.colourMap);
    layout.footer = h.footer;
    const QByteArray out = EncodeTga(layout, image.width, image.height, bytes(image.pixels));
    std::ofstream file(path, std::ios::binary);
    file.write(out.constData(), static_cast<std::streamsize>(out.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

Image blank(int width, int height, int bytesPerPixel) {
    return {width, height, bytesPerPixel,
            Bytes(static_cast<size_t>(width) * height * bytesPerPixel, 0)};
}

void fill(Image& image, int x0, int y0, int x1, int y1, const Bytes& colour) {
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            std::copy(colour.begin(), colour.end(),
                      image.pixels.begin() +
                          (static_cast<size_t>(y) * image.width + x) * image.bytesPerPixel);
}

// A dialog panel: title bar, a text field, three buttons with borders (BGR colours).
Image uiPanel() {
    Image image = blank(320, 200, 3);
    fill(image, 0, 0, 320, 200, {0x4a, 0x3b, 0x2f});
    fill(image, 0, 0, 320, 28, {0x9c, 0x6a, 0x2e});
    for (int i = 0; i < 6; ++i)
        fill(image, 12 + i * 22, 9, 28 + i * 22, 19, {0xf0, 0xf0, 0xf0});
    fill(image, 16, 48, 304, 80, {0x20, 0x18, 0x12});
    fill(image, 17, 49, 303, 79, {0xe8, 0xe8, 0xe8});
    for (int b = 0; b < 3; ++b) {
        const int x = 16 + b * 100;
        fill(image, x, 140, x + 88, 176, {0x10, 0x10, 0x10});
        fill(image, x + 2, 142, x + 86, 174,
             b == 2 ? Bytes{0x3b, 0xa9, 0xf2} : Bytes{0x80, 0x80, 0x80});
    }
    return image;
}

// A flat-shaded ball on a transparent background (BGRA), lit from the upper left.
Image sprite() {
    Image image = blank(128, 128, 4);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double dx = x - 63.5;
            const double dy = y - 63.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            Bytes colour;
            if (r < 52)
                colour =
                    (dx + dy < -20) ? Bytes{0x66, 0xd9, 0xff, 0xff} : Bytes{0x1f, 0x8c, 0xd6, 0xff};
            else if (r < 56)
                colour = {0x10, 0x2a, 0x40, 0xff};
            else
                continue;
            fill(image, x, y, x + 1, y + 1, colour);
        }
    }
    return image;
}

// Terraced hills, as a height map made for a strategy game would be.
Image terrain() {
    Image image = blank(256, 256, 1);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double h = 0.5 + 0.25 * std::sin(x / 37.0) + 0.25 * std::cos(y / 29.0);
            image.pixels[static_cast<size_t>(y) * 256 + x] =
                static_cast<std::uint8_t>(32 * static_cast<int>(h * 7.99));
        }
    return image;
}

// A strip of sixteen-colour icons on a grey ground.
Image icons(Bytes& palette) {
    const std::uint8_t colours[][3] = {{0xc0, 0xc0, 0xc0}, {0x00, 0x00, 0x00}, {0xff, 0xff, 0xff},
                                       {0x30, 0x30, 0xd0}, {0x30, 0xb0, 0x30}, {0xd0, 0x60, 0x20},
                                       {0x20, 0xd0, 0xd0}, {0x90, 0x20, 0x90}};
    for (const auto& c : colours)
        palette.insert(palette.end(), c, c + 3);
    Image image = blank(256, 64, 1);
    for (int i = 0; i < 8; ++i) {
        const int x = 8 + i * 32;
        fill(image, x, 16, x + 24, 48, {1});
        fill(image, x + 2, 18, x + 22, 46, {static_cast<std::uint8_t>(i == 0 ? 2 : i)});
        fill(image, x + 8, 26, x + 16, 38, {2});
    }
    return image;
}

// Floor tiles in 16-bit colour (A1R5G5B5), as older games keep their textures.
Image tiles() {
    Image image = blank(128, 128, 2);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool grout = x % 32 < 2 || y % 32 < 2;
            const bool dark = ((x / 32) + (y / 32)) % 2 == 1;
            const int r = grout ? 6 : dark ? 14 : 24;
            const int g = grout ? 6 : dark ? 10 : 20;
            const int b = grout ? 6 : dark ? 8 : 14;
            const int value = 0x8000 | r << 10 | g << 5 | b;
            image.pixels[(static_cast<size_t>(y) * 128 + x) * 2] = value & 0xff;
            image.pixels[(static_cast<size_t>(y) * 128 + x) * 2 + 1] = value >> 8;
        }
    return image;
}

// Photographic grain: nothing repeats, so run-length encoding cannot win here.
Image noise() {
    Image image = blank(160, 120, 3);
    std::uint32_t state = 0x2545f491;
    for (auto& byte : image.pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples <output folder>\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        write(folder / "dialog-panel-24bit.tga",
              {kTrueColour, 24, 0x20, "Tarnwick sample", {}, true}, uiPanel());
        write(folder / "sprite-ball-32bit-alpha.tga", {kTrueColour, 32, 0x08, "", {}, false},
              sprite());
        write(folder / "terrain-heightmap-gray.tga", {kGray, 8, 0x20, "", {}, false}, terrain());
        Bytes palette;
        const Image strip = icons(palette);
        write(folder / "icon-strip-palette.tga", {kColourMapped, 8, 0x20, "", palette, false},
              strip);
        write(folder / "floor-tiles-16bit-rle.tga", {kTrueColourRle, 16, 0x21, "", {}, true},
              tiles());
        write(folder / "photo-grain-noise.tga", {kTrueColour, 24, 0x20, "", {}, false}, noise());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_samples: %s\n", e.what());
        return 1;
    }
    return 0;
}
