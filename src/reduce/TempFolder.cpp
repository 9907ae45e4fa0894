#include "reduce/TempFolder.h"

#include <QDir>

namespace tarnwick::reduce {

QString TemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    if (!temp.isEmpty() && !QDir(temp).isRoot())
        return temp;
    return QDir::tempPath();
}

} // namespace tarnwick::reduce
