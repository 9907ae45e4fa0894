/*
 * Builds, encodes and decodes TGA images for tests. MakeTga fills pixels with random runs and
 * passes them to EncodeTga. EncodeTga writes the 18-byte header, the id, the colour map, raw or
 * run-length pixels and an optional footer. DecodeTga parses these back and sets ok only when the
 * full pixel data was found.
 */
#include "TgaFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <random>

namespace {
// Writes a little-endian 16-bit field, so 0x1234 appends 0x34 and then 0x12.
void put16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

QByteArray greedyRle(int width, int height, int pixelBytes, const QByteArray& pixels) {
    QByteArray out;
    for (int y = 0; y < height; ++y) {
        const char* row = pixels.constData() + qsizetype(y) * width * pixelBytes;
        int x = 0;
        while (x < width) {
            int run = 1;
            // Counts the following pixels that equal pixel x byte for byte, capped at 128, the
            // most one packet can hold.
            while (x + run < width && run < 128 &&
                   std::equal(row + x * pixelBytes, row + (x + 1) * pixelBytes,
                              row + (x + run) * pixelBytes))
                ++run;
            // A run of 3 writes the header 0x82 followed by one pixel. A lone pixel writes a raw
            // packet of count 1, with header 0.
            out.append(static_cast<char>(run >= 2 ? 0x80 | (run - 1) : 0));
            out.append(row + x * pixelBytes, pixelBytes);
            x += run >= 2 ? run : 1;
        }
    }
    return out;
}
} // namespace

QByteArray EncodeTga(const TgaLayout& layout, int width, int height, const QByteArray& pixels) {
    QByteArray out;
    out.append(static_cast<char>(layout.id.size()));
    out.append(static_cast<char>(layout.colourMap.isEmpty() ? 0 : 1));
    out.append(static_cast<char>(layout.type));
    put16(out, 0);
    put16(out, static_cast<int>(layout.colourMap.size() / 3));
    out.append(static_cast<char>(layout.colourMap.isEmpty() ? 0 : 24));
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.append(static_cast<char>(layout.bitsPerPixel));
    out.append(static_cast<char>(layout.descriptor));
    out += layout.id;
    out += layout.colourMap;
    // Bit 8 of the type marks the run-length variants, for example type 10 for run-length true
    // colour.
    if (layout.type & 8)
        out += greedyRle(width, height, (layout.bitsPerPixel + 7) / 8, pixels);
    else
        out += pixels;
    if (layout.footer) {
        out += QByteArray(8, '\0');                 // no extension area, no developer area
        out += QByteArray("TRUEVISION-XFILE.", 18); // with its NUL
    }
    return out;
}

QByteArray MakeTga(int width, int height, int bytesPerPixel, unsigned seed) {
    TgaLayout layout;
    // One byte per pixel gives a grey image (type 3); larger pixels give true colour (type 2).
    layout.type = bytesPerPixel == 1 ? 3 : 2;
    layout.bitsPerPixel = bytesPerPixel * 8;
    layout.descriptor = bytesPerPixel == 4 ? 8 : 0;
    QByteArray pixels;
    pixels.reserve(qsizetype(width) * height * bytesPerPixel);
    std::mt19937 random(seed);
    QByteArray pixel(bytesPerPixel, '\0');
    for (int y = 0; y < height; ++y) {
        int runLeft = 0;
        for (int x = 0; x < width; ++x) {
            if (runLeft == 0) {
                for (char& c : pixel)
                    c = static_cast<char>(random() & 0xff);
                // Long runs mostly, single noisy pixels now and then.
                runLeft = random() % 4 == 0 ? 1 : 1 + static_cast<int>(random() % 40);
            }
            pixels += pixel;
            --runLeft;
        }
    }
    return EncodeTga(layout, width, height, pixels);
}

TgaPixels DecodeTga(const QByteArray& file) {
    TgaPixels image;
    if (file.size() < 18)
        return image;
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(file[i]); };
    const auto word = [&](qsizetype i) { return byte(i) | byte(i + 1) << 8; };
    image.type = byte(2);
    image.width = word(12);
    image.height = word(14);
    image.depth = byte(16);
    image.descriptor = byte(17);
    const int mapEntryBytes = (byte(7) + 7) / 8;
    // Pixel data starts after the header and the id, whose length is in byte 0. If a colour map is
    // present, its entries are skipped too, so 256 entries of 24 bits skip 768 bytes.
    qsizetype at = 18 + byte(0) + (byte(1) ? word(5) * mapEntryBytes : 0);
    const int pixelBytes = (image.depth + 7) / 8;
    const qsizetype total = qsizetype(image.width) * image.height * pixelBytes;
    // Clearing bit 8 lets colour-mapped (1), true-colour (2) and grey (3) images through, whether
    // raw or run-length.
    const int base = image.type & ~8;
    if (pixelBytes == 0 || (base != 1 && base != 2 && base != 3))
        return image;
    if (!(image.type & 8)) {
        if (at + total > file.size())
            return image;
        image.pixels = file.mid(at, total);
        image.ok = true;
        return image;
    }
    // Decodes packets until at least total bytes are collected. A last run that goes past total
    // leaves the size unequal, so ok ends up false.
    while (image.pixels.size() < total) {
        if (at >= file.size())
            return image;
        const int head = byte(at++);
        const int count = (head & 0x7f) + 1;
        // A set top bit means one pixel repeated count times; a clear top bit means count raw
        // pixels follow.
        if (head & 0x80) {
            if (at + pixelBytes > file.size())
                return image;
            const QByteArray pixel = file.mid(at, pixelBytes);
            at += pixelBytes;
            for (int i = 0; i < count; ++i)
                image.pixels += pixel;
        } else {
            if (at + qsizetype(count) * pixelBytes > file.size())
                return image;
            image.pixels += file.mid(at, qsizetype(count) * pixelBytes);
            at += qsizetype(count) * pixelBytes;
        }
    }
    image.ok = image.pixels.size() == total;
    return image;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    // Creates any missing parent folders first, so tests can write into nested paths.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
