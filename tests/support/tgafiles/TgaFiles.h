#pragma once

#include <QByteArray>
#include <QString>

// How a TGA file is laid out around its pixels.
struct TgaLayout {
    int type = 2;          // 1 colour-mapped, 2 true colour, 3 grey; 9, 10, 11 run-length
    int bitsPerPixel = 24; // 8, 16, 24 or 32
    int descriptor = 0;    // alpha bits, bit 5 set for top-down rows
    QByteArray id;         // the image identification field
    QByteArray colourMap;  // 24-bit entries, for colour-mapped images
    bool footer = false;   // the TGA 2.0 footer, without extension or developer areas
};

// A whole TGA file around `pixels` (rows in stored order). Run-length types are packed
// greedily, packets never crossing a row: a plain encoder, not the smallest possible
// one, so the converter has something left to gain.
QByteArray EncodeTga(const TgaLayout& layout, int width, int height, const QByteArray& pixels);

// An uncompressed TGA image (type 2 for 3 or 4 bytes per pixel, type 3 for 1) whose rows
// hold runs and noise, so run-length encoding has something to gain and to get wrong.
QByteArray MakeTga(int width, int height, int bytesPerPixel, unsigned seed);

// What a TGA file shows, decoded independently of the converter.
struct TgaPixels {
    bool ok = false;
    int type = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int descriptor = 0;
    QByteArray pixels; // stored order, colour-map indices where the image has a map
};

TgaPixels DecodeTga(const QByteArray& file);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
