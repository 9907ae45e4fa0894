#include "common/DeferredSettings.h"

#include "common/ApplicationError.h"
#include "common/SettingsStore.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <future>
#include <mutex>

namespace tarnwick::common {

namespace {
constexpr int kRestMs = 500;

// Values waiting for the rest timer, and values a background write is storing now.
// Both are read by ReadSetting on the windows' thread while the write runs on its own.
struct Pending {
    std::mutex lock;
    QMap<QString, QString> waiting;
    QMap<QString, QString> inFlight;
    std::future<void> write;
};

Pending& State() {
    static Pending state;
    return state;
}

void StoreAll(const QMap<QString, QString>& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        try {
            StoreSetting(it.key(), it.value());
        } catch (const ApplicationError&) {
        }
    }
}

// A large store takes long to write; the windows must not wait for it, so what rested
// is written on a thread of its own while ReadSetting keeps seeing it.
void FlushInBackground() {
    Pending& state = State();
    WaitForBackgroundSettings();
    const std::scoped_lock guard(state.lock);
    if (state.waiting.isEmpty())
        return;
    state.inFlight = std::exchange(state.waiting, {});
    state.write = std::async(std::launch::async, [values = state.inFlight] {
        StoreAll(values);
        Pending& done = State();
        const std::scoped_lock written(done.lock);
        done.inFlight.clear();
    });
}

QTimer* RestTimer() {
    // Owned by the application object, so it never outlives the event loop it needs.
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(kRestMs);
        QObject::connect(timer, &QTimer::timeout, [] { FlushInBackground(); });
    }
    return timer;
}
} // namespace

void WriteSettingSoon(const QString& key, const QString& value) {
    {
        const std::scoped_lock guard(State().lock);
        State().waiting.insert(key, value);
    }
    if (QTimer* timer = RestTimer())
        timer->start(); // restarted by every change: written once typing rests
    else
        FlushSettings();
}

void FlushSettings() {
    if (QTimer* timer = RestTimer())
        timer->stop();
    WaitForBackgroundSettings();
    QMap<QString, QString> values;
    {
        const std::scoped_lock guard(State().lock);
        values = std::exchange(State().waiting, {});
    }
    StoreAll(values);
}

void WaitForBackgroundSettings() {
    std::future<void> write;
    {
        const std::scoped_lock guard(State().lock);
        write = std::move(State().write);
    }
    if (write.valid())
        write.wait();
}

bool BackgroundSettingsWriting() {
    const std::scoped_lock guard(State().lock);
    return !State().inFlight.isEmpty();
}

std::optional<QString> WaitingSetting(const QString& key) {
    const std::scoped_lock guard(State().lock);
    if (const auto it = State().waiting.constFind(key); it != State().waiting.cend())
        return *it;
    if (const auto it = State().inFlight.constFind(key); it != State().inFlight.cend())
        return *it;
    return std::nullopt;
}

void DropWaitingSetting(const QString& key) {
    const std::scoped_lock guard(State().lock);
    State().waiting.remove(key);
}

} // namespace tarnwick::common
