/*
 * Splits and joins path texts under either separator rule; joining always uses "/", and
 * CollapseBackslashes removes the doubled separator that joining after a root leaves.
 */
#include "common/Paths.h"

#include <QDir>

namespace tarnwick::common {

namespace {
// Every pair of separators becomes its first one; the scan goes on after the pair, so
// three in a row become two.
QString collapsePairs(const QString& text, PathStyle style) {
    // Example: "a//b///c" gives "a/b//c", since the third separator starts no new pair.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        if (IsPathSeparator(text[i], style) && i + 1 < text.size() &&
            IsPathSeparator(text[i + 1], style))
            ++i;
    }
    return out;
}
} // namespace

bool IsPathSeparator(QChar c, PathStyle style) {
    return c == QLatin1Char('/') || (style == PathStyle::Windows && c == QLatin1Char('\\'));
}

bool EndsWithSeparator(const QString& path, PathStyle style) {
    return !path.isEmpty() && IsPathSeparator(path.back(), style);
}

QString FileNamePart(const QString& path, PathStyle style) {
    qsizetype cut = path.size();
    // Walks back from the end to the last separator: "C:/x/scan.tga" gives "scan.tga", "C:/x/"
    // gives "".
    while (cut > 0 && !IsPathSeparator(path[cut - 1], style))
        --cut;
    return path.mid(cut);
}

QString JoinPath(const QString& folder, const QString& name) {
    return AppendSeparator(folder) + name;
}

QString AppendSeparator(const QString& folder) {
    return folder + QLatin1Char('/');
}

QString NativeSeparator() {
    return QString(QDir::separator());
}

QString CollapseBackslashes(const QString& path, PathStyle style) {
    // Without a leading separator only the inner pairs are collapsed.
    if (path.isEmpty() || !IsPathSeparator(path[0], style))
        return collapsePairs(path, style);

    // The whole leading run is skipped: "///srv//a" gives "//srv/a" in Windows style and "/srv/a"
    // in POSIX style.
    qsizetype rest = 1;
    while (rest < path.size() && IsPathSeparator(path[rest], style))
        ++rest;
    const QString lead = style == PathStyle::Windows ? QString(2, path[0]) : QString(path[0]);
    return lead + collapsePairs(path.mid(rest), style);
}

} // namespace tarnwick::common
