/*
 * Writes an image as a single-entry cursor file: a 6-byte directory and one 16-byte entry pointing
 * at offset 22, then a 32-bit bitmap followed by an all-zero AND mask.
 */
#include "CursorFile.h"

#include <QDataStream>
#include <QFile>

void WriteCursorFile(const QString& path, const QImage& source, int hotX, int hotY) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Each mask row holds one bit per pixel, padded to 4 bytes, so a width of 33 gives 8 bytes per
    // row.
    const int maskStride = ((w + 31) / 32) * 4;
    const quint32 dibSize = 40 + w * h * 4 + maskStride * h;

    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(2) << quint16(1);                   // directory: cursor
    out << quint8(w) << quint8(h) << quint8(0) << quint8(0);         // size, colours
    out << quint16(hotX) << quint16(hotY) << dibSize << quint32(22); // hot spot, data
    // The height is doubled because the bitmap stacks the colour rows and the mask rows.
    out << quint32(40) << qint32(w) << qint32(h * 2) << quint16(1) << quint16(32) << quint32(0)
        << quint32(0) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = h - 1; y >= 0; --y) // rows bottom-up
        for (int x = 0; x < w; ++x)
            out << quint32(image.pixel(x, y));
    for (int i = 0; i < maskStride * h; ++i)
        out << quint8(0);
}
