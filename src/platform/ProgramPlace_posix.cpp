/*
 * Checks whether a folder's file system lets programs run. On Linux it also puts a program image
 * in an anonymous memory file that can be started by its /proc/PID/fd name. The descriptor stays
 * in file_ until release, which each place calls first, so an earlier copy is dropped.
 */
#include "common/SystemText.h"
#include "platform/ProgramPlace.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/mman.h>
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif
#endif

using namespace tarnwick::common;

namespace tarnwick::platform {

bool FolderAllowsPrograms(const QString& folder) {
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return true; // nothing known against it: the start will tell
    return !(info.f_flag & ST_NOEXEC);
}

QString MemoryProgram::place(const QByteArray& image, QString& reason) {
    release();
#ifdef __linux__
    // Asked for as executable where the system knows the flag; older kernels do not.
    int fd = memfd_create("nconvert", MFD_CLOEXEC | MFD_EXEC);
    // EINVAL means the kernel rejects MFD_EXEC, so it tries again without it.
    if (fd < 0 && errno == EINVAL)
        fd = memfd_create("nconvert", MFD_CLOEXEC);
    if (fd < 0) {
        reason = SystemText(errno);
        return QString();
    }
    // Loops over partial writes and retries on EINTR; a write of zero bytes is reported as ENOSPC.
    for (qsizetype done = 0; done < image.size();) {
        const ssize_t put =
            write(fd, image.constData() + done, static_cast<size_t>(image.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            reason = SystemText(put < 0 ? errno : ENOSPC);
            close(fd);
            return QString();
        }
        done += put;
    }
    const QString path =
        QStringLiteral("/proc/%1/fd/%2").arg(QCoreApplication::applicationPid()).arg(fd);
    // Checks that the name can actually be executed before handing it out, so a refusal surfaces
    // here rather than at the start.
    if (access(QFile::encodeName(path).constData(), X_OK) != 0) {
        reason = SystemText(errno);
        close(fd);
        return QString();
    }
    // The descriptor must stay open, since closing it makes the returned name invalid.
    file_ = fd;
    return path;
#else
    Q_UNUSED(image);
    reason = SystemText(ENOSYS);
    return QString();
#endif
}

void MemoryProgram::release() {
    if (file_ >= 0)
        close(file_);
    file_ = -1;
}

} // namespace tarnwick::platform
