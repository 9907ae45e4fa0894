/*
 * Reads an optional style sheet from beside the program and applies it to a window, setting the
 * button-face colours first.
 */
#include "app/Skin.h"

#include "common/ApplicationError.h"
#include "common/ButtonFaceColours.h"
#include "common/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

using namespace tarnwick::common;

namespace tarnwick::app {

QString SkinFilePath(const QString& programFolder) {
    return JoinPath(programFolder, QStringLiteral("x/o.cjs"));
}

void ApplySkin(QWidget& window, const QString& programFolder) {
    const QString path = SkinFilePath(programFolder);
    // A missing path, or a folder with that name, leaves the window untouched and raises no error.
    if (!QFileInfo(path).isFile())
        return;
    SetButtonFaceColours(window);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ApplicationError(file.errorString());
    const QByteArray sheet = file.readAll();
    // A read error after opening is also raised, so a partly read sheet is never applied.
    if (file.error() != QFileDevice::NoError)
        throw ApplicationError(file.errorString());
    window.setStyleSheet(QString::fromUtf8(sheet));
}

} // namespace tarnwick::app
