#include "IsolatedSettings.h"

#include "common/DeferredSettings.h"

#include <QDir>
#include <QSettings>

using namespace tarnwick::common;

namespace {
// On Windows the native store is the registry, which has no path to move: there a test's
// settings go to an INI file in the same folder instead, which the program's store takes
// as long as it opens the default format.
void UseStoreIn(const QString& folder) {
#ifdef Q_OS_WIN
    QSettings::setDefaultFormat(QSettings::IniFormat);
#endif
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}
} // namespace

IsolatedSettings::IsolatedSettings() {
    // Values still waiting to be written belong to the store that was current.
    FlushSettings();
    UseStoreIn(dir_.path());
}

IsolatedSettings::~IsolatedSettings() {
    FlushSettings();
    // Whatever a later test writes without isolating itself must not land in the
    // user's real store either.
    UseStoreIn(QDir::tempPath());
}
