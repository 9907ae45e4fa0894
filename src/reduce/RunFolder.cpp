#include "reduce/RunFolder.h"

#include "reduce/StaleRunFolders.h"
#include "reduce/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>

namespace tarnwick::reduce {

namespace {
// The run folders alive now. A program that ends through exit() without unwinding (Qt
// does so when the connection to the display is lost) removes them on the way out, as
// an orderly end would have.
QStringList& LiveFolders() {
    static QStringList* folders = [] {
        std::atexit([] {
            for (const QString& path : LiveFolders())
                QDir(path).removeRecursively();
        });
        return new QStringList;
    }();
    return *folders;
}
} // namespace

RunFolder::RunFolder() : dir_(RunFolderTemplate(TemporaryFolder())) {
    // QTemporaryDir already creates owner-only folders; say so explicitly, since the
    // safety of everything started from here rests on it.
    if (dir_.isValid()) {
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LiveFolders() << dir_.path();
    }
}

QString RunFolder::errorString() const {
    // The system's own text for a missing or wrong TEMP speaks of rights or of nothing.
    const QFileInfo temp(TemporaryFolder());
    if (!temp.exists())
        return QStringLiteral("it does not exist");
    if (!temp.isDir())
        return QStringLiteral("it is a file, not a folder");
    return dir_.errorString();
}

RunFolder::~RunFolder() {
    LiveFolders().removeOne(dir_.path());
}

} // namespace tarnwick::reduce
