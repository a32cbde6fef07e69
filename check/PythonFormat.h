// A number as Python's % operator writes it ("%.1f", "%.3f", "%g"): C's
// printf for finite numbers, and "nan", "inf", "-inf" as Python says them
// (C libraries differ there, some writing "-nan").
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#if defined(__GNUC__)
#define CHECK_PRINTF_FORMAT(formatAt, firstAt) __attribute__((format(printf, formatAt, firstAt)))
#else
#define CHECK_PRINTF_FORMAT(formatAt, firstAt)
#endif

inline std::string PythonFormat(const char* format, double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A line of the check as Python's % operator writes it from finite numbers,
// whole however long (a student's excerpt in it included).
inline std::string Say(const char* format, ...) CHECK_PRINTF_FORMAT(1, 2);
inline std::string Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}
