#include "IsolatedSettings.h"

#include "common/DeferredSettings.h"

#include <QDir>
#include <QSettings>

using namespace tarnwick::common;

IsolatedSettings::IsolatedSettings() {
    // Values still waiting to be written belong to the store that was current.
    FlushSettings();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
}

IsolatedSettings::~IsolatedSettings() {
    FlushSettings();
    // Whatever a later test writes without isolating itself must not land in the
    // user's real store either.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::tempPath());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir::tempPath());
}
