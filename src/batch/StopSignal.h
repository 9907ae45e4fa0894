#pragma once

#include <atomic>

// Ctrl-C and SIGTERM ask the run to stop rather than end the process: the handler only
// raises this flag, and the run takes no new files, lets the new files in flight finish
// (abandoning in-place replacements and dry runs, whose outputs were never named), reports
// what is done and exits 130. No temporary is left: every output in flight ends complete
// under its name or not at all.
std::atomic<bool>& StopRequested();

// Installs the handlers for SIGINT, SIGTERM and SIGHUP; repeated signals only raise the
// flag again.
void InstallStopHandlers();

inline constexpr int kExitInterrupted = 130;
