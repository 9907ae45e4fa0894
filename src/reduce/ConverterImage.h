#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick::reduce {

// The file name the converter gets when it is placed for a run.
QString ConverterFileName();

// The complete executable of the converter, as built with this program and carried
// inside it. Raises ApplicationError when the program carries none.
QByteArray LoadConverterImage();

// Writes the converter image to `path`, which must not exist yet, and makes it
// executable. Failures raise ApplicationError.
void PlaceConverter(const QByteArray& image, const QString& path);

} // namespace tarnwick::reduce
