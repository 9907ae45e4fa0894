#include "common/SystemText.h"
#include "filelist/FolderWalk.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

using namespace tarnwick::common;

namespace tarnwick::filelist {

// By the folder's bytes: a name Qt's listing could not spell would otherwise be lost.
SubFolderListing ReadSubFolders(const QString& folder) {
    SubFolderListing listing;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = opendir(encoded.constData());
    if (!dir) {
        const int code = errno;
        listing.error = code == EACCES || code == EPERM     ? kErrorPermissionDenied
                        : code == ENOENT || code == ENOTDIR ? kErrorPathNotFound
                                                            : kErrorListingFailed;
        listing.description = SystemText(code);
        return listing;
    }
    const QByteArray base = encoded.endsWith('/') ? encoded : encoded + '/';
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            if (errno != 0) {
                listing.error = kErrorListingFailed;
                listing.description = SystemText(errno);
            }
            break;
        }
        const QByteArray raw(entry->d_name);
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = stat((base + raw).constData(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (!isFolder)
            continue;
        QString name = QFile::decodeName(raw);
        // A name the program cannot spell cannot be opened by it either; like a
        // character outside the code page it shows as "?", which the walk refuses.
        if (QFile::encodeName(name) != raw)
            name.replace(QChar(QChar::ReplacementCharacter), QLatin1Char('?'));
        listing.names.append(name);
    }
    closedir(dir);
    return listing;
}

} // namespace tarnwick::filelist
