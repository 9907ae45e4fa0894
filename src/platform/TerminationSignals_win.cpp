#include "common/TerminationSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <memory>
#include <windows.h>

namespace tarnwick::common {

// Windows asks a program to end in two ways that a close by the user does not cover: the
// console's events (Ctrl+C, its window closed, a logoff) when it has a console, and the
// session's end (WM_QUERYENDSESSION, then WM_ENDSESSION). `taskkill` without /F arrives
// as a close of the window already.
namespace {
// Queues the call on the event loop: from the console's own thread, or from a message.
std::function<void()> queueEnd;
// Ends now: once WM_ENDSESSION has returned, the process is gone.
std::function<void()> endNow;

BOOL WINAPI NoteConsoleEvent(DWORD) {
    if (queueEnd)
        queueEnd();
    return TRUE;
}

class SessionEndFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            if (queueEnd)
                queueEnd();
            *result = TRUE; // the session may end; the close runs meanwhile
            return true;
        }
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            if (endNow)
                endNow();
            *result = 0;
            return true;
        }
        return false;
    }
};
std::unique_ptr<SessionEndFilter> filter;
} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    queueEnd = [this] {
        QMetaObject::invokeMethod(
            this, [this] { drain(); }, Qt::QueuedConnection);
    };
    endNow = [this] { drain(); };
    filter = std::make_unique<SessionEndFilter>();
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals() {
    SetConsoleCtrlHandler(NoteConsoleEvent, FALSE);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter.get());
    filter.reset();
    queueEnd = nullptr;
    endNow = nullptr;
}

void TerminationSignals::drain() {
    if (onSignal_)
        onSignal_();
}

} // namespace tarnwick::common
