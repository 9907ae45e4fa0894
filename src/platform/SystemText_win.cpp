#include "batch/SystemText.h"

namespace tarnwick::batch {

// Not the ANSI code page Qt's local 8-bit encoding means here: it cannot hold most names.
QString FromSystemBytes(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

QByteArray ToSystemBytes(const QString& text) {
    return text.toUtf8();
}

} // namespace tarnwick::batch
