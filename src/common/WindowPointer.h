#pragma once

#include "common/Pointer.h"

#include <QCursor>
#include <QString>
#include <initializer_list>
#include <optional>

class QEvent;
class QMouseEvent;
class QObject;
class QWidget;

namespace tarnwick::common {

// The mouse pointer value a window keeps (0, 1, 11 or 99) and the cursor it shows.
class WindowPointer {
public:
    explicit WindowPointer(QWidget& window) : window_(window) {}

    int value() const { return value_; }
    void set(int value);
    // The hover rule: asks for `wanted` unless the busy pointer shows.
    void hover(int wanted) { set(HoverPointer(value_, wanted)); }
    // The hover rule for the events a window watches on its controls: entering or moving
    // over a button asks for the custom pointer, over one of `plain` for the default one,
    // and over one of `plainBetween` for the default one only where none of its own
    // controls is under the mouse (those ask for themselves).
    void hoverControl(const QObject* watched, QEvent* event,
                      std::initializer_list<const QObject*> plain,
                      std::initializer_list<const QWidget*> plainBetween = {});
    // A move that no control handled reaches the window too: only its bare background
    // asks for the default pointer.
    void hoverBackground(const QMouseEvent& event);

    void setCustomCursor(const QCursor& cursor);
    bool hasCustomCursor() const { return custom_.has_value(); }

    // Work that pumps events holds the busy pointer while it goes on. Several can overlap
    // (a folder scan during a run): one that ends inside another leaves the busy pointer
    // it found, and only the last one to let go puts `after` in its place, so list edits
    // stay held off until all of them have ended.
    void holdBusy();
    void releaseBusy(int after);
    bool busyHeld() const { return busyHolders_ > 0; }

private:
    QWidget& window_;
    int value_ = kPointerDefault;
    std::optional<QCursor> custom_;
    int busyHolders_ = 0;
};

// One command's hold on the busy pointer, for commands that ask for a pointer value by
// number: asking for the busy pointer holds it (once, however often it is asked for),
// asking for any other value lets go of it with that value. A command that ends without
// letting go lets go (to the default pointer) when this goes.
class BusyHold {
public:
    explicit BusyHold(WindowPointer& pointer) : pointer_(pointer) {}
    ~BusyHold();
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

    void set(int value);

private:
    WindowPointer& pointer_;
    bool holding_ = false;
};

// Reads a .cur (or .ico) file as a cursor, hot spot included; raises ApplicationError
// when the file is no readable cursor picture.
QCursor LoadCursorFile(const QString& path);

} // namespace tarnwick::common
