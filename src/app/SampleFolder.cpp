#include "app/SampleFolder.h"

#include <QDir>
#include <QFileInfo>

QString LocateSampleFolder(const QString& programFolder) {
    const QString beside = programFolder + QStringLiteral("/Samples");
    if (QFileInfo(beside).isDir())
        return beside;
    // Relative to the program rather than a prefix fixed at build time, so a package
    // unpacked or installed under any prefix finds its own samples.
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/tarnwick/Samples"));
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}
