/*
 * Builds the saved copy's name from only the file-name part of the input path, turning an empty
 * result from the naming rule into an ApplicationError.
 */
#include "results/ReducedFileName.h"

#include "common/ApplicationError.h"
#include "common/NameRules.h"
#include "common/Paths.h"

using namespace tarnwick::common;

namespace tarnwick::results {

QString ReducedFileName(const QString& inputPath) {
    const QString name = ReducedName(FileNamePart(inputPath));
    if (name.isEmpty())
        throw ApplicationError(QStringLiteral("Subscript out of range"));
    return name;
}

} // namespace tarnwick::results
