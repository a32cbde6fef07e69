// The value of an exercise's own line of Kelmira.glsl at the worst pixel of
// a failing view, beside the value the check expects there where it knows
// one. The line is found in the student's own file by the variable the
// exercise names: 01 the plain vertex shader's `diffuse`, 02 its
// `theColor`, 06 the geometry shader's `theColor`; the last line that
// assigns it in its block, the value the stage hands on.
#pragma once

#include "CheckDrawing.h"
#include "CheckTypes.h"
#include "CourseProbe.h"
#include "Variants.h"

#include <optional>
#include <string>

struct ExerciseLine {
    int line = 0;  // from 1
    std::string variable;
};

// The line exercise `number` probes in a shader file's text; none when the
// exercise has none or the file lacks it.
std::optional<ExerciseLine> FindExerciseLine(const std::string& text, const std::string& number);

// "0.62", "0.50, 0.25, 1.00", a matrix by its columns "(1.00, 0.00), (0.00, 1.00)", "true", "NaN".
std::string ProbeValueText(const ProbeShown& value);

// The values a correct line gives at the pick's pixel: a number or a list;
// none without the pick's weights (or, flat, its corners' places).
// diffuse: max(dot(n, light), 0) at each corner, interpolated (light unit).
std::optional<ProbeShown> ExpectedDiffuse(const CoursePick& pick, const Direction normals[3], const Direction& light);
// theColor: 0.5 * sign * n[axis] + 0.5 at each corner, interpolated.
std::optional<ProbeShown> ExpectedColour(const CoursePick& pick, const Direction normals[3],
                                         const std::array<ColourAxis, 3>& channels);
// A flat-shaded triangle's theColor: the part's colour lit by the
// triangle's own normal from its corners' eye-space places.
std::optional<ProbeShown> ExpectedFlatColour(const CoursePick& pick, const double colour[3], const Direction& light,
                                             double ambient);

// The line the check prints: "    at the worst pixel, 212,140, line 38 of
// your Kelmira.glsl: diffuse 0.00 here, 0.62 with the light asked for".
std::string ProbeSaid(CheckPixel pixel, int line, const std::string& variable, const CourseProbe& probe,
                      const std::optional<ProbeShown>& expected, const std::string& asked);

// The probe's line for a failed view of exercise `number` at its worst
// pixel appended to `lines` (with its '\n'); nothing for an exercise
// without a probed line, a file without it or a drawing without a probe.
// `shaderText` is the student's Kelmira.glsl as the program read it.
void ProbeWorst(const std::string& number, const CheckView& view, CheckPixel worst, const std::string& shaderText,
                int seed, const CourseData& course, const CheckDrawing& drawing, std::string& lines);
