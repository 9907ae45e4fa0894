#pragma once

#include "common/Pointer.h"

#include <QCursor>
#include <QString>
#include <optional>

class QWidget;

// The mouse pointer value a window keeps (0, 1, 11 or 99) and the cursor it shows.
class WindowPointer {
public:
    explicit WindowPointer(QWidget& window) : window_(window) {}

    int value() const { return value_; }
    void set(int value);
    // The hover rule: asks for `wanted` unless the busy pointer shows.
    void hover(int wanted) { set(HoverPointer(value_, wanted)); }

    void setCustomCursor(const QCursor& cursor);
    bool hasCustomCursor() const { return custom_.has_value(); }

private:
    QWidget& window_;
    int value_ = kPointerDefault;
    std::optional<QCursor> custom_;
};

// Reads a .cur (or .ico) file as a cursor, hot spot included; raises ApplicationError
// when the file is no readable cursor picture.
QCursor LoadCursorFile(const QString& path);
