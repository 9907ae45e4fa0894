/*
 * Asks Qt for the writable desktop location and returns it with native separators and one
 * separator appended, so a file name can follow it directly.
 */
#include "results/DesktopFolder.h"

#include "common/ApplicationError.h"
#include "common/Paths.h"

#include <QDir>
#include <QStandardPaths>

using namespace tarnwick::common;

namespace tarnwick::results {

QString GetDesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        throw ApplicationError(QStringLiteral("The desktop folder is unknown"));
    return QDir::toNativeSeparators(desktop) + NativeSeparator();
}

} // namespace tarnwick::results
