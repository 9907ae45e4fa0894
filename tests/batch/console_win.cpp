// Test helper for Windows: runs a console program in a console of its own.
//
//   tarnwick_test_console.exe ctrl-c|close PROGRAM [ARGUMENTS...]
//   tarnwick_test_console.exe screen PROGRAM [ARGUMENTS...]
//
// ctrl-c and close: the program inherits this helper's standard handles, so its output can be
// read where the helper's goes; once it has written something to standard output, it is
// stopped as a user at its console would stop it. Ctrl+C goes through the console as on
// Windows. The console window's closing is delivered as the system delivers it: a thread
// started in each attached process at kernel32's CtrlRoutine with CTRL_CLOSE_EVENT, and the
// process ended when its handler returns or 5 s have passed. Wine's console ends without
// telling the processes attached to it, so closing its window would show nothing.
//
// screen: the program writes into the console itself, as when a user runs it there; when it
// has ended, the text the console shows is written to standard output in UTF-8, a line per
// row, trailing blanks left out.
//
// Exits with the program's exit code.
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
        std::fprintf(stderr, "console: %s; ended as the system ends it\n",
                     woke == WAIT_OBJECT_0 + 1 ? "the close handler returned"
                                               : "still running 5 s after the close");
        TerminateProcess(process, kEndedBySystem);
    }
    return true;
}

std::wstring commandLine(int argc, wchar_t** argv) {
    std::wstring command;
    for (int i = 2; i < argc; ++i)
        command += (i > 2 ? L" " : L"") + quoted(argv[i]);
    return command;
}

DWORD exitCodeOf(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

int runAndStop(bool close, std::wstring command) {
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
        std::fprintf(stderr, "console: cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    if (!waitForFirstOutput(child.hProcess)) {
        std::fprintf(stderr, "console: the program wrote nothing before it ended\n");
    } else if (!(close ? sendClose(child.hProcess) : sendCtrlC(child.dwProcessId))) {
        std::fprintf(stderr, "console: cannot deliver the event (error %lu)\n", GetLastError());
        TerminateProcess(child.hProcess, 2);
    }
    return static_cast<int>(exitCodeOf(child.hProcess));
}

int runAndShowScreen(std::wstring command) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "console: cannot make a console (error %lu)\n", GetLastError());
        return 2;
    }
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // Wide enough that no line of the program wraps, as in a maximised window.
    SetConsoleScreenBufferSize(screen, COORD{400, 1000});
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &child)) {
        std::fprintf(stderr, "console: cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    const DWORD code = exitCodeOf(child.hProcess);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD got = 0;
        ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                    &got);
        while (got > 0 && row[got - 1] == L' ')
            --got;
        std::string text(got * 3 + 1, '\0');
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(got), text.data(),
                                static_cast<int>(text.size()), nullptr, nullptr);
        text.resize(static_cast<std::size_t>(length));
        text += '\n';
        DWORD written = 0;
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    return static_cast<int>(code);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc >= 3 ? argv[1] : L"";
    if (mode == L"ctrl-c" || mode == L"close")
        return runAndStop(mode == L"close", commandLine(argc, argv));
    if (mode == L"screen")
        return runAndShowScreen(commandLine(argc, argv));
    std::fprintf(stderr, "usage: console ctrl-c|close|screen PROGRAM [ARGUMENTS...]\n");
    return 2;
}
