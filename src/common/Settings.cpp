#include "common/Settings.h"

#include "common/ApplicationError.h"

#include <QSettings>

namespace {
QSettings store() {
    return QSettings(QStringLiteral("Vantorel"), QStringLiteral("Tarnwick"));
}
} // namespace

QString ReadSetting(const QString& key, const QString& defaultValue) {
    const QSettings settings = store();
    if (settings.status() != QSettings::NoError)
        throw ApplicationError(QStringLiteral("Cannot read the setting \"%1\"").arg(key));
    if (!settings.contains(key))
        return defaultValue;
    return settings.value(key).toString();
}

void WriteSetting(const QString& key, const QString& value) {
    QSettings settings = store();
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw ApplicationError(QStringLiteral("Cannot write the setting \"%1\"").arg(key));
}
