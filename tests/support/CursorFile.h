#pragma once

#include <QImage>
#include <QString>

// Writes `image` as a Windows cursor file with the given hot spot.
void WriteCursorFile(const QString& path, const QImage& image, int hotX, int hotY);
