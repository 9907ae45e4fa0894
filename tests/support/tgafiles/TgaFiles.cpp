#include "TgaFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <random>

QByteArray MakeTga(int width, int height, int bytesPerPixel, unsigned seed) {
    QByteArray file(18, '\0');
    file[2] = static_cast<char>(bytesPerPixel == 1 ? 3 : 2);
    file[12] = static_cast<char>(width & 0xff);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xff);
    file[15] = static_cast<char>(height >> 8);
    file[16] = static_cast<char>(bytesPerPixel * 8);
    file[17] = static_cast<char>(bytesPerPixel == 4 ? 8 : 0);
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
            file += pixel;
            --runLeft;
        }
    }
    return file;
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
    qsizetype at = 18 + byte(0) + (byte(1) ? word(5) * mapEntryBytes : 0);
    const int pixelBytes = (image.depth + 7) / 8;
    const qsizetype total = qsizetype(image.width) * image.height * pixelBytes;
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
    while (image.pixels.size() < total) {
        if (at >= file.size())
            return image;
        const int head = byte(at++);
        const int count = (head & 0x7f) + 1;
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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
