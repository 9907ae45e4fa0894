#include "app/SampleFolder.h"

#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>

using namespace tarnwick::common;

namespace tarnwick::app {

QString LocateSampleFolder(const QString& programFolder) {
    const QString beside = JoinPath(programFolder, QStringLiteral("Samples"));
    if (QFileInfo(beside).isDir())
        return beside;
    // Relative to the program rather than a prefix fixed at build time, so a package
    // unpacked or installed under any prefix finds its own samples.
    const QString installed =
        QDir::cleanPath(JoinPath(programFolder, QStringLiteral("../share/tarnwick/Samples")));
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}

} // namespace tarnwick::app
