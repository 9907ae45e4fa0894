/*
 * Mounts a tmpfs on a temporary folder by running mount, and unmounts it again on destruction.
 * When mounting is impossible or fails, mounted() stays false and reason() holds the cause.
 */
#include "SmallFileSystem.h"

#include <QProcess>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {
bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // Success needs all of these: the program finishes within 30 seconds, exits normally and
    // returns code 0. A timeout or a crash counts as failure.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
} // namespace

SmallFileSystem::SmallFileSystem(const QStringList& options) {
#ifdef _WIN32
    Q_UNUSED(options);
    reason_ = QStringLiteral("Windows has no small file system to mount for a test");
    return;
#else
    if (geteuid() != 0) {
        reason_ = QStringLiteral("Needs root to mount a small file system (CI runs as root)");
        return;
    }
    // The options are joined into one -o list, so {"size=3m","noexec"} becomes "size=3m,noexec".
    mounted_ = Run(QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    options.join(QLatin1Char(',')), QStringLiteral("tmpfs"), dir_.path()});
    if (!mounted_)
        reason_ = QStringLiteral("mount -t tmpfs failed here although running as root");
#endif
}

SmallFileSystem::~SmallFileSystem() {
    if (mounted_)
        Run(QStringLiteral("umount"), {QStringLiteral("-l"), dir_.path()});
}

bool SmallFileSystem::makeReadOnly() {
    return mounted_ && Run(QStringLiteral("mount"),
                           {QStringLiteral("-o"), QStringLiteral("remount,ro"), dir_.path()});
}
