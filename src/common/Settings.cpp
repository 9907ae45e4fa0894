/*
 * A read takes a value still waiting to be written in the background before the stored one.
 */
#include "common/Settings.h"

#include "common/DeferredSettings.h"
#include "common/SettingsStore.h"

#include <optional>

namespace tarnwick::common {

QString ReadSetting(const QString& key, const QString& defaultValue) {
    if (const std::optional<QString> waiting = WaitingSetting(key))
        return *waiting;
    return ReadStoredSetting(key, defaultValue);
}

void WriteSetting(const QString& key, const QString& value) {
    // Waiting first keeps a background write from landing after this one.
    WaitForBackgroundSettings();
    // Dropped, so a stale waiting value cannot hide the new one on later reads.
    DropWaitingSetting(key);
    StoreSetting(key, value);
}

} // namespace tarnwick::common
