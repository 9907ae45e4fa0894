#pragma once

#include <QString>

class QObject;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace tarnwick::common {

// Where a control sits, in twips from its parent's top left corner.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// The windows build their controls alike: bold Arial, mouse tracking on, and every
// mouse move over the control reported to `hoverWatcher`, which sets the pointer.

// A push button showing `caption` in `points`-sized type.
QPushButton* AddButton(QWidget* parent, QObject* hoverWatcher, const QString& caption,
                       TwipsRect place, double points);

// A list in report view: no root decoration, rows of one height, no stretched last
// column, and no columns at all until the window's load steps add them.
QTreeWidget* AddReportList(QWidget* parent, QObject* hoverWatcher, TwipsRect place);

} // namespace tarnwick::common
