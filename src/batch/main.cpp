#include "batch/BatchOptions.h"
#include "batch/RunBatch.h"
#include "batch/StopSignal.h"
#include "file_io.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwick-batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments(), cores);
    if (!parsed.options) {
        std::fputs(parsed.text.toLocal8Bit().constData(), parsed.toStderr ? stderr : stdout);
        return parsed.exitStatus;
    }
    InstallStopHandlers();
    // Past a file-size limit a write fails and that file is reported, instead of the
    // signal ending the whole run with an output half written.
    nconvert::ignore_file_size_signal();
    return RunBatch(*parsed.options, StopRequested(), ::isatty(STDERR_FILENO) == 1, stdout, stderr);
}
