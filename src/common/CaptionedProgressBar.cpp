#include "common/CaptionedProgressBar.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::common {

CaptionedProgressBar::CaptionedProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void CaptionedProgressBar::setCaption(const QString& caption) {
    caption_ = caption;
    // "%" starts a placeholder in a progress bar's format; a file name may hold one.
    QString format = caption;
    setFormat(format.replace(QLatin1Char('%'), QStringLiteral("%%")));
}

void CaptionedProgressBar::setPosition(double position) {
    position_ = position;
    setValue(static_cast<int>(std::lround(std::clamp(position, 0.0, 100.0))));
}

} // namespace tarnwick::common
