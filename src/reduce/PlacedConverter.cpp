#include "reduce/PlacedConverter.h"

#include "common/ApplicationError.h"
#include "common/FileHelpers.h"
#include "common/Paths.h"
#include "common/SystemText.h"
#include "reduce/ConverterImage.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif
#endif

using namespace tarnwick::common;

namespace tarnwick::reduce {

namespace {
// An executable copy of `image` that lives only in memory, or the reason there is none.
int MemoryCopy(const QByteArray& image, QString& reason) {
#ifdef Q_OS_LINUX
    // Asked for as executable where the system knows the flag; older kernels do not.
    int fd = memfd_create("nconvert", MFD_CLOEXEC | MFD_EXEC);
    if (fd < 0 && errno == EINVAL)
        fd = memfd_create("nconvert", MFD_CLOEXEC);
    if (fd < 0) {
        reason = SystemText(errno);
        return -1;
    }
    for (qsizetype done = 0; done < image.size();) {
        const ssize_t put =
            write(fd, image.constData() + done, static_cast<size_t>(image.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            reason = SystemText(put < 0 ? errno : ENOSPC);
            close(fd);
            return -1;
        }
        done += put;
    }
    return fd;
#else
    Q_UNUSED(image);
    reason = SystemText(ENOSYS);
    return -1;
#endif
}
} // namespace

bool FolderAllowsPrograms(const QString& folder) {
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return true; // nothing known against it: the start will tell
    return !(info.f_flag & ST_NOEXEC);
}

PlacedConverter::~PlacedConverter() {
    remove();
}

void PlacedConverter::place(const QByteArray& image, const QString& folder, bool inMemory) {
    remove();
    if (FolderAllowsPrograms(folder)) {
        // Kept even when the write fails: the starts then fail and the rows say so.
        program_ = JoinNativePath(folder, ConverterFileName());
        if (!FileExists(program_))
            PlaceConverter(image, program_);
        return;
    }
    QString reason = QStringLiteral("not tried");
    if (inMemory) {
        memoryFile_ = MemoryCopy(image, reason);
        // Started by the name the system gives this program's open file; the name stays
        // valid for the child, since it names this process's table, not the child's.
        const QString path = QStringLiteral("/proc/%1/fd/%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(memoryFile_);
        if (memoryFile_ >= 0 && access(QFile::encodeName(path).constData(), X_OK) != 0) {
            reason = SystemText(errno);
            close(memoryFile_);
            memoryFile_ = -1;
        }
        if (memoryFile_ >= 0) {
            program_ = path;
            return;
        }
    }
    throw ApplicationError(
        QStringLiteral("Cannot run the converter from \"%1\": its file system does not allow "
                       "programs to run (mounted noexec), and running it from memory failed: %2")
            .arg(folder, reason));
}

void PlacedConverter::remove() {
    if (memoryFile_ >= 0) {
        close(memoryFile_);
        memoryFile_ = -1;
    } else if (!program_.isEmpty()) {
        RemoveFile(program_);
    }
    program_.clear();
}

} // namespace tarnwick::reduce
