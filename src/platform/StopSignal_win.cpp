#include "batch/StandardStreams.h"
#include "batch/StopSignal.h"

#include <windows.h>

namespace tarnwick::batch {

namespace {
// Runs on a thread of its own that the system starts for the console event.
BOOL WINAPI raiseStopFlag(DWORD event) {
    // A second Ctrl+C means now. A closed console, a logoff or a shutdown leaves the process
    // a few seconds only: the run stops taking files and the handler waits for its end,
    // since returning lets the system end the process at once.
    if (StopRequested().exchange(true) && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT))
        AbandonRunNow();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}
} // namespace

void AbandonRunNow() {
    DWORD shown = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kAbandonedText, sizeof kAbandonedText - 1, &shown,
              nullptr);
    RestoreConsole();
    ExitProcess(kExitInterrupted);
}

void InstallStopHandlers() {
    SetConsoleCtrlHandler(raiseStopFlag, TRUE);
}

} // namespace tarnwick::batch
