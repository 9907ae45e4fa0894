#pragma once

#include <QString>

namespace tarnwick::common {

// The settings store itself, below both the direct writes (Settings.h) and the ones
// stored later (DeferredSettings.h), which each pass through it.

// The value stored under `key` in the store, not counting any value still waiting to be
// written; otherwise as ReadSetting.
QString ReadStoredSetting(const QString& key, const QString& defaultValue);

// WriteSetting for a write that settings stored later make themselves, on any thread:
// it neither waits for them nor forgets a value waiting for `key`.
void StoreSetting(const QString& key, const QString& value);

} // namespace tarnwick::common
