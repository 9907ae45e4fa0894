#include "reduce/WorkingName.h"

#include <QRandomGenerator>

namespace tarnwick::reduce {

QString WorkingExtension(const QString& inputPath) {
    return inputPath.mid(inputPath.lastIndexOf(QLatin1Char('.')) + 1);
}

QString WorkingName(const QString& extension, const std::function<int()>& nextDigit) {
    QString name = QStringLiteral("qarnel");
    for (int i = 0; i < 8; ++i)
        name += QChar(u'0' + nextDigit());
    return name + QLatin1Char('.') + extension;
}

int RandomWorkingDigit() {
    // Reseeding from the clock before every digit, as a simple generator would, repeats
    // the same name for a whole second; one well-seeded generator does not.
    return static_cast<int>(QRandomGenerator::global()->bounded(1, 10));
}

} // namespace tarnwick::reduce
