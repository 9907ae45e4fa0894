/*
 * Carries the converter's executable inside the program as a Qt resource and puts it on disk. The
 * resource is registered once, read whole into memory, then written to a path and made executable
 * by its owner only.
 */
#include "reduce/ConverterImage.h"

#include "common/ApplicationError.h"
#include "common/FileHelpers.h"

#include <QFile>
#include <QResource>

using namespace tarnwick::common;

// Q_INIT_RESOURCE names a global function; it must be used outside any namespace.
static void registerConverterResource() {
    // A function-local static runs its initialiser once, on the first load, so repeated loads do
    // not register the resource again.
    static const bool registered = [] {
        Q_INIT_RESOURCE(converter_image);
        return true;
    }();
    (void)registered;
}

namespace tarnwick::reduce {

QString ConverterFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("nconvert.exe");
#else
    return QStringLiteral("nconvert");
#endif
}

QByteArray LoadConverterImage() {
    registerConverterResource();
    QFile resource(QStringLiteral(":/tarnwick/nconvert"));
    if (!resource.open(QIODevice::ReadOnly))
        throw ApplicationError(QStringLiteral("Resource not found"));
    return resource.readAll();
}

void PlaceConverter(const QByteArray& image, const QString& path) {
    WriteBytesToFile(image, path);
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw ApplicationError(QStringLiteral("Cannot make the converter executable"));
}

} // namespace tarnwick::reduce
