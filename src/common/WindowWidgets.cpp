/*
 * Creates the windows' buttons and report lists, placing each one from twips and sending its mouse
 * events to a hover watcher.
 */
#include "common/WindowWidgets.h"

#include "common/Twips.h"
#include "common/WindowFont.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace tarnwick::common {

namespace {
// Each field is rounded to pixels on its own: 1440 twips gives (1440 + 7) / 15 = 96.
void place(QWidget& widget, TwipsRect where) {
    widget.setGeometry(Twips(where.left), Twips(where.top), Twips(where.width),
                       Twips(where.height));
}
} // namespace

QPushButton* AddButton(QWidget* parent, QObject* hoverWatcher, const QString& caption,
                       TwipsRect where, double points) {
    auto* button = new QPushButton(caption, parent);
    place(*button, where);
    button->setFont(ArialBold(points));
    button->setMouseTracking(true);
    button->installEventFilter(hoverWatcher);
    return button;
}

QTreeWidget* AddReportList(QWidget* parent, QObject* hoverWatcher, TwipsRect where) {
    auto* list = new QTreeWidget(parent);
    place(*list, where);
    list->setFont(ArialBold(9));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(false);
    list->setColumnCount(0);
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    // A tree widget's mouse events arrive on its viewport, so the watcher is installed there
    // rather than on the list.
    list->viewport()->installEventFilter(hoverWatcher);
    return list;
}

} // namespace tarnwick::common
