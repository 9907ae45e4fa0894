/*
 * Keeps a window's pointer value and the cursor it shows. Hover requests from controls and from
 * the bare background pass through the hover rule. Work that pumps events holds the busy pointer
 * through a counter that only the last release clears, and BusyHold ties one command's numbered
 * requests to that counter. LoadCursorFile supplies the custom cursor.
 */
#include "common/WindowPointer.h"

#include "common/ApplicationError.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

namespace tarnwick::common {

void WindowPointer::hoverControl(const QObject* watched, QEvent* event,
                                 std::initializer_list<const QObject*> plain,
                                 std::initializer_list<const QWidget*> plainBetween) {
    // Only Enter and MouseMove ask for a pointer; leaving and every other event change nothing.
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
        return;
    // Buttons are tested first, so a button also listed in `plain` still gets the custom pointer.
    if (qobject_cast<const QPushButton*>(watched)) {
        hover(kPointerCustom);
        return;
    }
    if (std::find(plain.begin(), plain.end(), watched) != plain.end()) {
        hover(kPointerDefault);
        return;
    }
    for (const QWidget* surface : plainBetween) {
        if (watched != surface)
            continue;
        // An Enter event is not a move, so it counts as not over a control and asks for the
        // default pointer.
        const bool overControl =
            event->type() == QEvent::MouseMove &&
            surface->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()) != nullptr;
        if (!overControl)
            hover(kPointerDefault);
        return;
    }
}

void WindowPointer::hoverBackground(const QMouseEvent& event) {
    if (!window_.childAt(event.position().toPoint()))
        hover(kPointerDefault);
}

// The value is stored first so the hover rule sees it; any value not matched below unsets the
// cursor.
void WindowPointer::set(int value) {
    value_ = value;
    switch (value) {
    case kPointerArrow:
        window_.setCursor(Qt::ArrowCursor);
        break;
    case kPointerBusy:
        window_.setCursor(Qt::WaitCursor);
        break;
    case kPointerCustom:
        // Without a loaded picture the hand of the platform stands in for it.
        window_.setCursor(custom_ ? *custom_ : QCursor(Qt::PointingHandCursor));
        break;
    default:
        window_.unsetCursor();
        break;
    }
}

void WindowPointer::holdBusy() {
    ++busyHolders_;
    set(kPointerBusy);
}

void WindowPointer::releaseBusy(int after) {
    // The count never drops below zero. With two holders, the first release keeps the busy pointer
    // and only the second sets `after`.
    if (busyHolders_ > 0 && --busyHolders_ == 0)
        set(after);
}

BusyHold::~BusyHold() {
    if (holding_)
        pointer_.releaseBusy(kPointerDefault);
}

void BusyHold::set(int value) {
    // Asking for busy twice takes a single hold. Asking for another value while someone else holds
    // busy leaves the busy pointer showing.
    if (value == kPointerBusy && !holding_)
        pointer_.holdBusy();
    else if (value != kPointerBusy && holding_)
        pointer_.releaseBusy(value);
    else if (value != kPointerBusy && !pointer_.busyHeld())
        pointer_.set(value); // never ends the busy state of work this command did not start
    holding_ = value == kPointerBusy;
}

void WindowPointer::setCustomCursor(const QCursor& cursor) {
    custom_ = cursor;
    if (value_ == kPointerCustom)
        set(value_);
}

QCursor LoadCursorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ApplicationError(file.errorString());
    QByteArray bytes = file.readAll();

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        throw ApplicationError(QStringLiteral("Invalid picture"));

    // A cursor file's first directory entry holds the hot spot where an icon keeps its
    // planes and bit count (type 2 is a cursor).
    int hotX = -1;
    int hotY = -1;
    const auto u16 = [&](int at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // 22 bytes cover the 6-byte header and the first 16-byte entry. The values are little-endian
    // and clamped inside the picture; otherwise -1, -1 leaves QCursor to centre the hot spot.
    if (bytes.size() >= 22 && u16(2) == 2) {
        hotX = std::min(u16(10), image.width() - 1);
        hotY = std::min(u16(12), image.height() - 1);
    }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

} // namespace tarnwick::common
