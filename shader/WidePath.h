// Windows only: a UTF-8 path as the wide calls take it. The narrow ...A
// calls read names in the ANSI code page, where a folder such as
// "Łódź Kurs" has no spelling and its file cannot be opened.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <cstring>
#include <string>

// Empty when the path is not UTF-8: then no file has that name.
inline std::wstring WidePath(const char* path) {
    const int size = static_cast<int>(std::strlen(path));
    if (size == 0) {
        return std::wstring();
    }
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, size, nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, size, &wide[0], length);
    return wide;
}
#endif
