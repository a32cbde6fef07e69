// Which pixels show a part of the scene: a part's colour as the plain program
// shades it, taken from the scene's table (SceneParts.h), so a test that looks
// for "the floor" follows the floor's colour wherever it is set.
#pragma once

#include "SceneParts.h"

#include <cmath>
#include <cstddef>

// The plain program's light factor: the shipped Kelmira.glsl's ambient level
// alone (read by CMake), 1 fully lit.
constexpr double darkestShade = KELMIRA_SHADER_AMBIENT;
// 8-bit rounding and a little slack, in channel levels.
constexpr double shadeTolerance = 6.0;

// Whether the RGB8 pixel shows `c` as the plain program shades it: the
// colour's strongest channel from darkestShade to 1 times its full value, and
// every other channel that channel times the colour's ratio, each within
// shadeTolerance (the rule of tests/e2e/images.py's shade_of).
inline bool IsShadeOf(const Color& c, int r, int g, int b) {
    const double colour[3] = {c.r, c.g, c.b};
    const int pixel[3] = {r, g, b};
    int m = 0;
    for (int i = 1; i < 3; ++i) {
        m = colour[i] > colour[m] ? i : m;
    }
    const double full = 255.0 * colour[m];
    if (pixel[m] < darkestShade * full - shadeTolerance || pixel[m] > full + shadeTolerance) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(pixel[i] - pixel[m] * colour[i] / colour[m]) > shadeTolerance) {
            return false;
        }
    }
    return true;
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
