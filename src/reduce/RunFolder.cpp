#include "reduce/RunFolder.h"

#include "common/Paths.h"
#include "reduce/TempFolder.h"

#include <QFile>

RunFolder::RunFolder()
    : dir_(JoinNativePath(TemporaryFolder(), QStringLiteral("tarnwick-XXXXXX"))) {
    // QTemporaryDir already creates owner-only folders; say so explicitly, since the
    // safety of everything started from here rests on it.
    if (dir_.isValid())
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
