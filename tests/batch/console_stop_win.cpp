// Test helper for Windows: runs a console program in a console of its own and, once the
// program has written something to standard output, stops it the way a user at that console
// would: Ctrl+C, or closing the console window.
//
//   tarnwick_test_console_stop.exe ctrl-c|close PROGRAM [ARGUMENTS...]
//
// The program inherits this helper's standard handles, so its output can be read where the
// helper's goes. Exits with the program's exit code.
//
// Ctrl+C goes through the console as on Windows. For the close, the console window's closing
// is delivered as the system delivers it: a thread started in each attached process at
// kernel32's CtrlRoutine with CTRL_CLOSE_EVENT, and the process ended 5 s later if it has not
// ended by then. Wine's console ends without telling the processes attached to it, so
// closing its window would show nothing.
#include <cstdio>
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

constexpr DWORD kCloseTimeoutMs = 5000;      // as Windows gives a closed console
constexpr DWORD kEndedBySystem = 0xC000013A; // STATUS_CONTROL_C_EXIT
constexpr DWORD kFirstOutputTimeoutMs = 60000;

BOOL WINAPI ignoreEvent(DWORD) {
    return TRUE;
}

std::wstring quoted(const wchar_t* argument) {
    // The rules CommandLineToArgvW undoes: backslashes double only before a quote.
    std::wstring out = L"\"";
    unsigned slashes = 0;
    for (const wchar_t* c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(*c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += *c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

void inheritable(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    if (h && h != INVALID_HANDLE_VALUE)
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

bool waitForFirstOutput(HANDLE process) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    for (DWORD waited = 0; waited < kFirstOutputTimeoutMs; waited += 10) {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(out, &size) && size.QuadPart > 0)
            return true;
        if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0)
            return false;
    }
    return false;
}

bool sendCtrlC(DWORD pid) {
    FreeConsole();
    if (!AttachConsole(pid))
        return false;
    // Every process of the console gets it, this one too.
    SetConsoleCtrlHandler(ignoreEvent, TRUE);
    const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    FreeConsole();
    return sent;
}

bool sendClose(HANDLE process) {
    // kernel32 sits at the same address in every process of the session.
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
    if (!routine)
        return false;
    const HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                             reinterpret_cast<void*>(CTRL_CLOSE_EVENT), 0, nullptr);
    if (!thread)
        return false;
    // The system ends the process as soon as its handlers return, or when the time is up.
    const HANDLE both[] = {process, thread};
    DWORD woke = WaitForMultipleObjects(2, both, FALSE, kCloseTimeoutMs);
    // A process ending by itself ends the thread too, with the process's exit code, a moment
    // before the process is seen to end; a returning handler ends it with CtrlRoutine's 0 or 1.
    DWORD threadCode = 0;
    if (woke == WAIT_OBJECT_0 + 1 && GetExitCodeThread(thread, &threadCode) && threadCode > 1)
        woke = WAIT_OBJECT_0;
    CloseHandle(thread);
    if (woke != WAIT_OBJECT_0) {
        std::fprintf(stderr, "console-stop: %s; ended as the system ends it\n",
                     woke == WAIT_OBJECT_0 + 1 ? "the close handler returned"
                                               : "still running 5 s after the close");
        TerminateProcess(process, kEndedBySystem);
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3 || (std::wcscmp(argv[1], L"ctrl-c") != 0 && std::wcscmp(argv[1], L"close") != 0)) {
        std::fprintf(stderr, "usage: console-stop ctrl-c|close PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const bool close = std::wcscmp(argv[1], L"close") == 0;
    std::wstring command;
    for (int i = 2; i < argc; ++i)
        command += (i > 2 ? L" " : L"") + quoted(argv[i]);

    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        inheritable(which);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &start, &child)) {
        std::fprintf(stderr, "console-stop: cannot start the program (error %lu)\n",
                     GetLastError());
        return 2;
    }
    if (!waitForFirstOutput(child.hProcess)) {
        std::fprintf(stderr, "console-stop: the program wrote nothing before it ended\n");
    } else if (!(close ? sendClose(child.hProcess) : sendCtrlC(child.dwProcessId))) {
        std::fprintf(stderr, "console-stop: cannot deliver the event (error %lu)\n",
                     GetLastError());
        TerminateProcess(child.hProcess, 2);
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    return static_cast<int>(code);
}
