#include "ConsoleLines.h"

#include <cstdio>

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
