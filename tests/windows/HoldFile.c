/* Holds a file open as an antivirus or a sync tool may: reading, sharing
 * nothing, so that no other program can open it. Says "held" once it has
 * it, and lets go when its standard input ends or gives a line.
 *   HoldFile.exe PATH */
#include <windows.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: HoldFile.exe PATH\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "HoldFile: cannot open %s (error %lu)\n", argv[1], (unsigned long)GetLastError());
        return 1;
    }
    puts("held");
    fflush(stdout);
    char line[16];
    (void)fgets(line, sizeof line, stdin);
    CloseHandle(file);
    puts("let go");
    fflush(stdout);
    return 0;
}
