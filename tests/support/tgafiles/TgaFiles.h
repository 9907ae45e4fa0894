#pragma once

#include <QByteArray>
#include <QString>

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
