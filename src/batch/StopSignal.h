#pragma once

#include <atomic>
#include <chrono>

namespace tarnwick::batch {

// Ctrl-C and SIGTERM ask the run to stop rather than end the process: the handler only
// raises this flag, and the run takes no new files, abandons the files in flight (their
// outputs never appear), reports what is done and exits 130. A second Ctrl-C or SIGTERM
// ends the process at once.
std::atomic<bool>& StopRequested();

// Installs the handlers for SIGINT, SIGTERM, SIGHUP and SIGPIPE; on Windows, for the
// console's Ctrl+C, Ctrl+Break and close (platform/StopSignal_*.cpp).
void InstallStopHandlers();

// Once the flag is raised, gives the run `grace` to finish and then ends the process, so a
// report blocked on a reader that does not read (a full pipe) cannot hold the stop up.
// `finished` must outlive the process's use of it: the run raises it when done.
void EndSoonAfterStop(const std::atomic<bool>& finished, std::chrono::milliseconds grace);

inline constexpr int kExitInterrupted = 130;
// What AbandonRunNow says, written in one piece by the system's own call.
inline constexpr char kAbandonedText[] = "tarnwick-batch: interrupted; files in flight abandoned\n";

// Says on standard error that the files in flight are abandoned and ends the process with
// kExitInterrupted at once, taking no lock: safe in a signal handler, and not held up by a
// thread blocked in the middle of writing to a stream.
[[noreturn]] void AbandonRunNow();

} // namespace tarnwick::batch
