/*
 * Shortens a title from its end, and the do-while cuts one word before any length test, so short
 * titles lose one too.
 */
#include "app/AppTitle.h"

namespace tarnwick::app {

QString MakeAppTitle(const QString& productTitle) {
    QString title = productTitle;
    do {
        const qsizetype lastBlank = title.lastIndexOf(QLatin1Char(' '));
        if (lastBlank < 0)
            break;
        title.truncate(lastBlank);
    } while (title.size() > 40);
    return title;
}

} // namespace tarnwick::app
