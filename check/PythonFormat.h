// A number as Python's % operator writes it ("%.1f", "%.3f", "%g"): C's
// printf for finite numbers, and "nan", "inf", "-inf" as Python says them
// (C libraries differ there, some writing "-nan").
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

inline std::string PythonFormat(const char* format, double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
