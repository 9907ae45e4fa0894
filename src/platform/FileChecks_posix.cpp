#include "common/SystemText.h"
#include "platform/FileChecks.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick::common;

namespace tarnwick::platform {

// A look that does not follow links answers "a file" and "not a link" at once, where
// QFileInfo takes a look of each kind.
bool IsOrdinaryFileItself(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// A bare open and close, without the two further looks at the open file that QFile takes.
bool OpensForReading(const QString& path) {
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Asked of the system, which knows of ACLs, read-only mounts and root.
QString WhyNotWritable(const QString& path) {
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return SystemText(errno);
    return QString();
}

} // namespace tarnwick::platform
