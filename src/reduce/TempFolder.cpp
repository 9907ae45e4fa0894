#include "reduce/TempFolder.h"

#include <QDir>

namespace tarnwick::reduce {

QString TemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    // Kept with "/" like every path inside the program; Windows writes TEMP with "\".
    if (!temp.isEmpty() && !QDir(temp).isRoot())
        return QDir::fromNativeSeparators(temp);
    return QDir::tempPath();
}

} // namespace tarnwick::reduce
