/*
 * Builds a bold Arial font at the given fractional point size.
 */
#include "common/WindowFont.h"

namespace tarnwick::common {

QFont ArialBold(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace tarnwick::common
