#include "filelist/PathCleanup.h"

namespace {
bool isSeparator(QChar c, PathStyle style) {
    return c == QLatin1Char('/') || (style == PathStyle::Windows && c == QLatin1Char('\\'));
}

// Every pair of separators becomes its first one; the scan goes on after the pair, so
// three in a row become two.
QString collapsePairs(const QString& text, PathStyle style) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        if (isSeparator(text[i], style) && i + 1 < text.size() && isSeparator(text[i + 1], style))
            ++i;
    }
    return out;
}
} // namespace

QString JoinPath(const QString& folder, const QString& name) {
    return folder + kSeparator + name;
}

QString CollapseBackslashes(const QString& path, PathStyle style) {
    if (path.isEmpty() || !isSeparator(path[0], style))
        return collapsePairs(path, style);

    qsizetype rest = 1;
    while (rest < path.size() && isSeparator(path[rest], style))
        ++rest;
    const QString lead = style == PathStyle::Windows ? QString(2, path[0]) : QString(path[0]);
    return lead + collapsePairs(path.mid(rest), style);
}
