#pragma once

#include <QString>

namespace tarnwick::common {

// Per-user text settings under application "Vantorel", section "Tarnwick".

// The stored text of `key`, or `defaultValue` when the key was never written. An empty
// stored text counts as present. A store that cannot be opened gives the default; one
// whose contents make no sense raises ApplicationError.
QString ReadSetting(const QString& key, const QString& defaultValue);

// Stores `value` under `key`, replacing any earlier value. Raises ApplicationError naming
// the store and the cause when it cannot be written; the store then stays as it was,
// and later reads are not affected.
void WriteSetting(const QString& key, const QString& value);

} // namespace tarnwick::common
