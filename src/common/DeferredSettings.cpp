#include "common/DeferredSettings.h"

#include "common/ApplicationError.h"
#include "common/Settings.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kRestMs = 500;

QMap<QString, QString>& Waiting() {
    static QMap<QString, QString> values;
    return values;
}

QTimer* RestTimer() {
    // Owned by the application object, so it never outlives the event loop it needs.
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(kRestMs);
        QObject::connect(timer, &QTimer::timeout, [] { FlushSettings(); });
    }
    return timer;
}
} // namespace

void WriteSettingSoon(const QString& key, const QString& value) {
    Waiting().insert(key, value);
    if (QTimer* timer = RestTimer())
        timer->start(); // restarted by every change: written once typing rests
    else
        FlushSettings();
}

void FlushSettings() {
    if (QTimer* timer = RestTimer())
        timer->stop();
    const QMap<QString, QString> values = std::exchange(Waiting(), {});
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        try {
            WriteSetting(it.key(), it.value());
        } catch (const ApplicationError&) {
        }
    }
}

std::optional<QString> WaitingSetting(const QString& key) {
    const auto it = Waiting().constFind(key);
    if (it == Waiting().cend())
        return std::nullopt;
    return *it;
}

void DropWaitingSetting(const QString& key) {
    Waiting().remove(key);
}
