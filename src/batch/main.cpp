#include "batch/BatchOptions.h"
#include "batch/ProgramArguments.h"
#include "batch/RunBatch.h"
#include "batch/StandardStreams.h"
#include "batch/StopSignal.h"
#include "batch/SystemText.h"
#include "batch/WildcardArguments.h"
#include "file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

using namespace tarnwick::batch;

namespace {

// A report that did not reach its reader is a failure, as it is for the standard tools:
// a pipeline must not take silence for "nothing failed".
int reportDelivered(std::FILE* out, const std::uint64_t& undelivered, int status) {
    errno = 0;
    const bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (!failed && undelivered == 0)
        return status;
    const char* why = undelivered > 0 ? "it is closed"
                      : errno != 0    ? std::strerror(errno)
                                      : "write error";
    std::fprintf(stderr, "tarnwick-batch: the report did not reach standard output: %s\n", why);
    return status == 0 ? 1 : status;
}

// Every name in `folder` ("" for the current one), hidden and system files too, as a
// Windows wildcard matches them.
QList<QByteArray> FolderNames(const QByteArray& folder) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : QString::fromUtf8(folder));
    QList<QByteArray> names;
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.append(name.toUtf8());
    return names;
}

int run(const QList<QByteArray>& arguments, std::FILE* out) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ParsedCommandLine parsed = ParseCommandLine(arguments, cores);
    if (!parsed.options) {
        std::fputs(ToSystemBytes(parsed.text).constData(), parsed.toStderr ? stderr : out);
        return parsed.exitStatus;
    }
    if (!ShellExpandsWildcards())
        parsed.options->paths = ExpandWildcards(parsed.options->paths, FolderNames);
    InstallStopHandlers();
    static std::atomic<bool> finished{false};
    EndSoonAfterStop(finished, std::chrono::milliseconds(1000));
    // Past a file-size limit a write fails and that file is reported, instead of the
    // signal ending the whole run with an output half written.
    nconvert::ignore_file_size_signal();
    // JSON rows on the same terminal would run into the redrawn line.
    const bool rowsOnTerminal = parsed.options->json && TerminalColumns(kStandardOutput) > 0;
    const int columns = rowsOnTerminal ? 0 : TerminalColumns(kStandardError);
    const int status = RunBatch(*parsed.options, StopRequested(), columns, out, stderr);
    finished.store(true);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything opens a file that could take the number of a closed standard stream.
    const ClosedStandardStreams closed = ClaimStandardDescriptors();
    // Taken before Qt sees them: Qt reads arguments as text, and a path need not be text.
    const QList<QByteArray> arguments = ProgramArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwick-batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));

    std::uint64_t undelivered = 0;
    std::FILE* out = closed.output ? CountingNullStream(undelivered) : stdout;
    if (out == nullptr)
        out = stdout;
    int status = 0;
    try {
        status = run(arguments, out);
    } catch (const std::bad_alloc&) {
        // Whatever was in flight is released by now; an anonymous output vanished with it.
        std::fputs("tarnwick-batch: out of memory (is `ulimit -v` set low?)\n", stderr);
        status = 1;
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "tarnwick-batch: %s\n", e.what());
        status = 1;
    }
    return reportDelivered(out, undelivered, status);
}
