/*
 * Paints the program icon at five sizes into one QIcon, so each place that shows it can take the
 * pixmap closest to its size.
 */
#include "common/ProgramIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace tarnwick::common {

QIcon ProgramIcon() {
    // Drawn rather than shipped: a shrinking-arrows tile that stays crisp at any size.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2f, 0x6f, 0xb3));
        // The corner radius and every shape below scale with `size`, so all five pixmaps look
        // alike.
        painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
        painter.setBrush(QColor(0xf2, 0xa9, 0x3b));
        const double s = size;
        // Two orange bars, the lower one narrower, sit below the letter.
        painter.drawRect(QRectF(s * 0.18, s * 0.55, s * 0.64, s * 0.12));
        painter.drawRect(QRectF(s * 0.30, s * 0.72, s * 0.40, s * 0.12));
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPixelSize(static_cast<int>(s * 0.5));
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The letter is centred in the top 58% of the tile, clear of the bars.
        painter.drawText(QRectF(0, 0, s, s * 0.58), Qt::AlignCenter, QStringLiteral("T"));
        // Painting is finished before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tarnwick::common
