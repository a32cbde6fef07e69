// Which pixels show a part of the scene: a part's colour as the plain program
// shades it, taken from the scene's table (SceneParts.h), so a test that looks
// for "the floor" follows the floor's colour wherever it is set.
#pragma once

#include "SceneParts.h"

#include <cmath>

// The light factor of the plain program (Kelmira.glsl): 0.3 ambient alone, 1 fully lit.
constexpr double darkestShade = 0.3;
constexpr double brightestShade = 1.0;
// 8-bit rounding and a little slack for a picture read back from a window.
constexpr double shadeTolerance = 6.0;

// Whether the RGB8 pixel is `c` times some light factor, rounded.
inline bool IsShadeOf(const Color& c, int r, int g, int b) {
    const double cr = c.r * 255.0;
    const double cg = c.g * 255.0;
    const double cb = c.b * 255.0;
    const double k = (r * cr + g * cg + b * cb) / (cr * cr + cg * cg + cb * cb);  // the best fitting factor
    const double slack = shadeTolerance / 255.0;
    return k >= darkestShade - slack && k <= brightestShade + slack && std::fabs(r - k * cr) <= shadeTolerance &&
        std::fabs(g - k * cg) <= shadeTolerance && std::fabs(b - k * cb) <= shadeTolerance;
}

// The colour of the part of this name; a name not in the table shows in no pixel.
inline Color PartColor(const char* name) {
    const ScenePart* part = FindScenePart(name);
    return part != nullptr ? part->color : Color{-1.0f, -1.0f, -1.0f};
}

// Whether pixel `pixel` of an RGB8 image shows the part of this name.
inline bool ShowsPart(const char* name, const unsigned char* rgb, std::size_t pixel) {
    return IsShadeOf(PartColor(name), rgb[pixel * 3], rgb[pixel * 3 + 1], rgb[pixel * 3 + 2]);
}
