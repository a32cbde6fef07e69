#include "ConsoleLines.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

void SetConsoleLineByLine() {
#if defined(_WIN32)
    // Microsoft's C library takes _IOLBF for full buffering, and buffers
    // standard error too when it is not a console. Unbuffered, each printf
    // is still one write of what it formatted: a line, or lines whole.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);  // standard error is unbuffered already
#endif
}

bool HoldsConsoleAtExit(int status, unsigned long consoleProcesses, bool inputIsConsole) {
    return status != 0 && consoleProcesses == 1 && inputIsConsole;
}

int HoldConsoleAfterFailure(int status) {
#if defined(_WIN32)
    DWORD processes[2];
    const DWORD count = GetConsoleProcessList(processes, 2);
    DWORD mode = 0;
    const bool inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    if (HoldsConsoleAtExit(status, count, inputIsConsole)) {
        std::fputs("Press Enter to close this window.\n", stdout);
        std::fflush(stdout);
        for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
        }
    }
#endif
    return status;
}
