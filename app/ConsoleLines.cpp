#include "ConsoleLines.h"

#include <cstdio>

void LineBufferStandardOutput() {
#if defined(_WIN32)
    // Microsoft's C library takes _IOLBF for full buffering. Unbuffered, each
    // printf is still one write of what it formatted: a line, or lines whole.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#endif
}
