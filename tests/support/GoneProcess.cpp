/*
 * Returns the id of a started `true` process after it has exited.
 */
#include "GoneProcess.h"

#include <QProcess>

qint64 GonePid() {
    QProcess done;
    done.start(QStringLiteral("true"));
    done.waitForStarted();
    const qint64 pid = done.processId();
    done.waitForFinished();
    return pid;
}
