#pragma once

#include <QString>

namespace tarnwick::app {

// The light scrambling that keeps the recorded sample list from reading as plain paths
// in the settings store. It protects nothing; its key is part of the stored format.
//
// Works on the UTF-8 bytes of the text: each byte code a (1-255) becomes a + b, less
// 255 when that passes 255, where b is the code of the key's next letter (the key
// repeats). The result holds one character of code 1-255 per byte. Events are pumped
// once per byte, as the rest of the long work does.
QString ScrambleText(const QString& text, const QString& key);

// Undoes ScrambleText with the same key: a - b, plus 255 when that falls below 1.
QString UnscrambleText(const QString& scrambled, const QString& key);

inline constexpr const char* kSnapshotKey = "quillmar";

} // namespace tarnwick::app
