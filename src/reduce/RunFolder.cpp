#include "reduce/RunFolder.h"

#include "reduce/StaleRunFolders.h"
#include "reduce/TempFolder.h"

#include <QFile>

RunFolder::RunFolder() : dir_(RunFolderTemplate(TemporaryFolder())) {
    // QTemporaryDir already creates owner-only folders; say so explicitly, since the
    // safety of everything started from here rests on it.
    if (dir_.isValid())
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
