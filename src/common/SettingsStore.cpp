#include "common/SettingsStore.h"

#include "common/ApplicationError.h"
#include "common/SystemText.h"
#include "platform/FileChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>

using namespace tarnwick::platform;

namespace tarnwick::common {

namespace {
// The platform's own store (the registry on Windows) unless a test has chosen another
// format as the default, which it can point at a folder of its own.
QSettings store() {
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Vantorel"),
                     QStringLiteral("Tarnwick"));
}

// Why the store's file cannot be written, or nothing when it looks writable: the
// file itself when it exists, else the nearest folder that does.
QString WriteProblem(const QString& fileName) {
    QFileInfo place(fileName);
    if (place.isDir())
        return SystemText(EISDIR);
    while (!place.exists() && !place.isRoot() && place.absolutePath() != place.absoluteFilePath())
        place = QFileInfo(place.absolutePath());
    return WhyNotWritable(place.absoluteFilePath());
}

[[noreturn]] void FailStoring(const QString& key, const QString& fileName, const QString& cause) {
    throw ApplicationError(
        QStringLiteral("Cannot store the setting \"%1\" in \"%2\": %3").arg(key, fileName, cause));
}

// A store whose contents make no sense is replaced by the next write; what it held is
// kept beside it first, under a name of its own, for whoever wants to look.
void KeepUnreadableStore(const QString& key, const QString& fileName) {
    QString backup = fileName + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(backup); ++n)
        backup = fileName + QStringLiteral(".unreadable-%1").arg(n);
    QFile store(fileName);
    if (!store.copy(backup))
        FailStoring(key, fileName,
                    QStringLiteral("it cannot be read, and keeping a copy of it failed: %1")
                        .arg(store.errorString()));
}
} // namespace

QString ReadStoredSetting(const QString& key, const QString& defaultValue) {
    const QSettings settings = store();
    // A store that cannot be opened (or only not written) gives what it can, the default
    // included; only one whose contents make no sense is a failure of the read.
    if (settings.status() == QSettings::FormatError)
        throw ApplicationError(QStringLiteral("Cannot read the setting \"%1\"").arg(key));
    if (!settings.contains(key))
        return defaultValue;
    return settings.value(key).toString();
}

void StoreSetting(const QString& key, const QString& value) {
    QSettings settings = store();
    const QString fileName = settings.fileName();
    // Looked at first: the store keeps a change it could not write and tries again with
    // every later read, which then fails too.
    if (const QString problem = WriteProblem(fileName); !problem.isEmpty())
        FailStoring(key, fileName, problem);
    if (settings.status() == QSettings::FormatError) {
        // Kept aside, then out of the way: the store begins afresh with this value.
        KeepUnreadableStore(key, fileName);
        if (!QFile::remove(fileName))
            FailStoring(key, fileName, QStringLiteral("it cannot be read, nor replaced"));
        StoreSetting(key, value);
        return;
    }
    const bool had = settings.contains(key);
    const QVariant old = settings.value(key);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return;
    // Not written after all: take the change back, so that reads keep giving what is
    // stored.
    if (had)
        settings.setValue(key, old);
    else
        settings.remove(key);
    const QString problem = WriteProblem(fileName);
    FailStoring(key, fileName,
                problem.isEmpty() ? QStringLiteral("the file could not be written") : problem);
}

} // namespace tarnwick::common
