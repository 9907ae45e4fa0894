#pragma once

#include <QString>
#include <optional>

namespace tarnwick::common {

// Settings that change with every keystroke are stored a little later: changes are
// gathered and written together once they have rested for half a second, on a thread of
// their own, and whatever is still waiting at exit is written by FlushSettings. A large
// store then costs one write per pause in typing instead of one per key, and neither
// typing nor the write holds the windows up.

// Stores `value` under `key` soon. ReadSetting sees it at once.
void WriteSettingSoon(const QString& key, const QString& value);

// Writes every waiting value now, after a background write has ended. A store that
// cannot be written keeps what it held; nothing is reported, since no command is
// waiting for the outcome.
void FlushSettings();

// Returns once no background write is going on; a direct write waits for it, so an
// older value can never land after a newer one.
void WaitForBackgroundSettings();

// True while values that rested are being written in the background.
bool BackgroundSettingsWriting();

// The value waiting for `key`, or being written in the background, if any.
std::optional<QString> WaitingSetting(const QString& key);

// Forgets the waiting value for `key`: a direct write has replaced it.
void DropWaitingSetting(const QString& key);

} // namespace tarnwick::common
