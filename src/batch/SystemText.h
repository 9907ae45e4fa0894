#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace tarnwick::batch {

// Names reach the batch program as bytes and go back to the system as the same bytes. As
// text (a JSON row, a message, a parsed option) they are read the system's way: by the
// locale's encoding on POSIX, where a file system holds bytes; as UTF-8 on Windows, where the
// program makes them so from the wide command line. What the program writes is encoded the
// same way, so a name it prints is the name it was given.
QString FromSystemBytes(const QByteArray& bytes);
QByteArray ToSystemBytes(const QString& text);

inline QString FromSystemBytes(const std::string& bytes) {
    return FromSystemBytes(QByteArray::fromStdString(bytes));
}

} // namespace tarnwick::batch
