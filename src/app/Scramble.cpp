/*
 * Shifts byte codes up or down by a repeating key, using one shared loop for both directions.
 */
#include "app/Scramble.h"

#include "common/Quit.h"

#include <QByteArray>

using namespace tarnwick::common;

namespace tarnwick::app {

namespace {
// Applies `shift` to every code with the key letters in turn.
template <typename Shift>
QByteArray shiftCodes(const QByteArray& codes, const QString& key, Shift shift) {
    const QByteArray keyCodes = key.toLatin1();
    QByteArray out(codes.size(), Qt::Uninitialized);
    qsizetype position = 0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        PumpEvents();
        const int a = static_cast<unsigned char>(codes[i]);
        // An empty key gives b = 0, so every code passes through unchanged.
        const int b = keyCodes.isEmpty() ? 0 : static_cast<unsigned char>(keyCodes[position]);
        if (!keyCodes.isEmpty())
            position = (position + 1) % keyCodes.size();
        out[i] = static_cast<char>(shift(a, b));
    }
    return out;
}
} // namespace

QString ScrambleText(const QString& text, const QString& key) {
    // For a = 200 and b = 100, the sum 300 passes 255 and becomes 45; unscrambling gives 45 - 100
    // = -55, which is below 1, so 200 again.
    return QString::fromLatin1(shiftCodes(text.toUtf8(), key, [](int a, int b) {
        const int code = a + b;
        return code > 255 ? code - 255 : code;
    }));
}

QString UnscrambleText(const QString& scrambled, const QString& key) {
    // Latin-1 turns each character back into its one byte before the shift, and the restored bytes
    // are then read as UTF-8.
    return QString::fromUtf8(shiftCodes(scrambled.toLatin1(), key, [](int a, int b) {
        const int code = a - b;
        return code < 1 ? code + 255 : code;
    }));
}

} // namespace tarnwick::app
