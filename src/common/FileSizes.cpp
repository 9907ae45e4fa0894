#include "common/FileSizes.h"

#include "platform/FileChecks.h"

#include <QFileInfo>
#include <cmath>

using namespace tarnwick::platform;

namespace tarnwick::common {

qint64 ReadFileSize(const QString& path) {
    if (path.isEmpty())
        return 0;
    // A run reads two sizes per file: the look that found a file already holds its size.
    const QFileInfo info(path);
    if (!info.isFile() || !OpensForReading(path))
        return 0;
    return info.size();
}

namespace {
// "#,###": the whole number with the locale's group separators; zero writes no digits.
QString GroupedWhole(double whole, const QLocale& locale) {
    if (whole < 1)
        return QString();
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(static_cast<qint64>(whole));
}

// "#,###.##": the grouped whole part, the decimal separator always, then up to two
// decimals without trailing zeros. Halves go away from zero.
QString WithTwoDecimals(double value, const QLocale& locale) {
    const double hundredths = std::round(value * 100);
    const double whole = std::floor(hundredths / 100);
    const int decimals = static_cast<int>(hundredths - whole * 100);
    QString text = GroupedWhole(whole, locale) + locale.decimalPoint();
    if (decimals % 10 != 0)
        text += QStringLiteral("%1").arg(decimals, 2, 10, QLatin1Char('0'));
    else if (decimals != 0)
        text += QString::number(decimals / 10);
    return text;
}
} // namespace

QString FormatFileSize(qint64 bytes, const QLocale& locale) {
    const double b = static_cast<double>(bytes);
    const double kb = std::pow(1024.0, 1);
    const double mb = std::pow(1024.0, 2);
    const double gb = std::pow(1024.0, 3);
    if (b > 1 && b < kb)
        return GroupedWhole(std::round(b), locale) + QStringLiteral(" Bytes");
    if (b >= kb && b < mb)
        return GroupedWhole(std::round(b / kb), locale) + QStringLiteral(" KB");
    if (b >= mb && b < gb)
        return WithTwoDecimals(b / mb, locale) + QStringLiteral(" MB");
    if (b >= gb)
        return WithTwoDecimals(b / gb, locale) + QStringLiteral(" GB");
    return QString();
}

} // namespace tarnwick::common
