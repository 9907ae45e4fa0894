/*
 * Converts between text and the system's byte form of names through Qt's file-name encoding.
 */
#include "batch/SystemText.h"

#include <QFile>

namespace tarnwick::batch {

QString FromSystemBytes(const QByteArray& bytes) {
    return QFile::decodeName(bytes);
}

QByteArray ToSystemBytes(const QString& text) {
    return QFile::encodeName(text);
}

} // namespace tarnwick::batch
