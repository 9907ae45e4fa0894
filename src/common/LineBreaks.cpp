/*
 * Turns CR LF pairs and lone CRs into single LF breaks.
 */
#include "common/LineBreaks.h"

namespace tarnwick::common {

QString DisplayLineBreaks(const QString& text) {
    QString shown = text;
    // Pairs go first; otherwise each CR LF would become two breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace tarnwick::common
