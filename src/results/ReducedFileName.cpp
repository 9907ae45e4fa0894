#include "results/ReducedFileName.h"

#include "common/ApplicationError.h"
#include "common/Paths.h"

#include <QStringList>

QString ReducedFileName(const QString& inputPath) {
    const QStringList pieces = FileNamePart(inputPath).split(QLatin1Char('.'));
    if (pieces.size() < 2)
        throw ApplicationError(QStringLiteral("Subscript out of range"));
    const QString base = pieces.mid(0, pieces.size() - 1).join(QLatin1Char('.'));
    return base + QStringLiteral("-reduced.") + pieces.last();
}
