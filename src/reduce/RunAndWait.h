#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tarnwick::common {
class ProgressDisplay;
} // namespace tarnwick::common

namespace tarnwick::reduce {

// A started process as the wait sees it.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // Samples the process without blocking: true while it has not ended.
    virtual bool running() = 0;
    // The exit code once it has ended.
    virtual int exitCode() const = 0;
    // Waits until the process ends, but no longer than `milliseconds`.
    virtual void waitForEnd(int milliseconds) = 0;
    // Stops the process and returns when it is gone.
    virtual void kill() = 0;
    // What the process wrote to its error output, once it has ended; nothing where that
    // is not kept.
    virtual QString errorOutput() { return {}; }
};

// Starts processes from a program and an argument list: no shell and no re-split
// command line, so nothing in an argument can change what is run.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // The started process, or nullptr with `error` set to the start error's number.
    virtual std::unique_ptr<ChildProcess>
    start(const QString& program, const QStringList& arguments, int windowStyle, int& error) = 0;
};

// Real processes. The window style takes effect on Windows only; elsewhere a console
// program has no window and the style is only carried along. Start errors are numbered
// like the C library's: 2 (ENOENT) for a missing program, 13 (EACCES) for one that is no
// executable file, 8 (ENOEXEC) for one the system cannot run.
ProcessStarter& SystemProcessStarter();

// Added to the start error's number for the result of a process that could not start.
inline constexpr int kStartFailureBase = -2147221504;
// The exit code sample while the process still runs.
inline constexpr int kStillActive = 259;
inline constexpr int kHiddenWindow = 0;

// 0 to 6 as given; anything else, or nothing, is 6 (minimised without focus).
int EffectiveWindowStyle(std::optional<int> windowStyle);

// The caption during a long wait: the base caption, ", " when it is not empty,
// "Please wait.. " and the number of ticks past the 50th.
QString WaitCaption(const QString& baseCaption, int ticksPast50);

// Where the bar creeps to after `ticksPast50` ticks of one file's wait, or nothing when
// the bar is not moved at this tick (every 150 ticks only). Moves by a tenth of one
// file's share per 150 ticks, but never past that file's share.
std::optional<double> CreepPosition(int ticksPast50, int startPosition, int fileCount);

// Runs `program` with `arguments` and returns when it has ended, pumping window events
// all along, in ticks of at most 100 ms. With a bar, the caption counts the ticks from
// the 50th on and the position creeps every 150 ticks; the caption is put back at the
// end. Returns the exit code, or kStartFailureBase + the error number at once when the
// program cannot be started. Once the program is asked to quit, the process is stopped
// and the call returns. With `errorLine`, the last line the program wrote to its error
// output (the converter's one-line reason for a file it could not reduce).
int RunAndWait(const QString& program, const QStringList& arguments, std::optional<int> windowStyle,
               common::ProgressDisplay* bar, const QString& baseCaption, int startPosition,
               int fileCount, ProcessStarter& starter = SystemProcessStarter(),
               QString* errorLine = nullptr);

} // namespace tarnwick::reduce
