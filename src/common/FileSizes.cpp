#include "common/FileSizes.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarnwick::common {

qint64 ReadFileSize(const QString& path) {
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    if (!info.isFile())
        return 0;
#ifdef Q_OS_UNIX
    // A run reads two sizes per file: the look that found a file already holds its size,
    // and a bare open and close prove it readable without the two further looks at the
    // open file that QFile takes. Non-blocking, so a file swapped for a pipe in between
    // cannot hold the run up.
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return 0;
    ::close(fd);
    return info.size();
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.size();
#endif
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
