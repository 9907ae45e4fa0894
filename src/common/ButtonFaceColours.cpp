/*
 * Gives a window and its descendant option buttons, check boxes, frames and labels the palette's
 * button colour as background.
 */
#include "common/ButtonFaceColours.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

namespace tarnwick::common {

namespace {
void paintButtonFace(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setBrush(QPalette::Window, palette.brush(QPalette::Button));
    // Without auto-fill the widget would not paint its Window role, so the copied button brush
    // would not show.
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}
} // namespace

void SetButtonFaceColours(QWidget& window) {
    paintButtonFace(window);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) ||
            qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child))
            paintButtonFace(*child);
    }
}

} // namespace tarnwick::common
