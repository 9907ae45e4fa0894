#pragma once

#include <atomic>

// Ctrl-C and SIGTERM ask the run to stop rather than end the process: the handler only
// raises this flag, and the run takes no new files, abandons the ones in flight (their
// outputs were never named), reports what is done and exits 130.
std::atomic<bool>& StopRequested();

// Installs the handlers for SIGINT and SIGTERM; repeated signals only raise the flag again.
void InstallStopHandlers();

inline constexpr int kExitInterrupted = 130;
