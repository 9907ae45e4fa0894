#pragma once

#include <QString>

// Per-user text settings under application "Vantorel", section "Tarnwick".

// The stored text of `key`, or `defaultValue` when the key was never written. An empty
// stored text counts as present. Raises ApplicationError when the store cannot be read.
QString ReadSetting(const QString& key, const QString& defaultValue);

// Stores `value` under `key`, replacing any earlier value; raises ApplicationError when
// the store cannot be written.
void WriteSetting(const QString& key, const QString& value);
