// Exercise 01's light, measured: the colours drawn at picked pixels and the
// inspector's normals there, fitted to one light and an ambient level.
#pragma once

#include "CheckDrawing.h"
#include "CheckTypes.h"
#include "Variants.h"

#include <map>
#include <string>
#include <vector>

// The measures' lines ("  the light's direction: pass (...)") appended to
// `lines`; the number of measures off. Where the light cannot be measured
// (too few picks, no ambient line in the course's shader, a drawing that
// could not run) -1 with why in `cannotRun`; -2 when a drawing gave another
// answer than Drawn or CannotRun (what the student made cannot be drawn),
// with the drawing's `error` in `cannotRun`.
int MeasureLight(const std::vector<CheckView>& views, const std::map<std::string, RgbPicture>& pictures,
                 const CourseData& course, int seed, const CheckDrawing& drawing, std::string& lines,
                 std::string& cannotRun);

// The pieces of the measure, for the probe's expectations too.

// One channel of a pick: the part's colour k in it, the corners' eye-space
// normals, their perspective-correct weights and the level drawn.
struct ShadingSample {
    double k = 0;
    Direction normals[3] = {};
    double weights[3] = {0, 0, 0};
    double level = 0;
};

// The floor's normal (0, 1, 0) in eye space, from its corners: the floor's
// triangles run counter-clockwise seen from +y.
Direction FloorEyeNormal(const CoursePick& pick);

// The eye-space normals of the pick's corners (the floor's from its
// corners' places); false when the pick has none.
bool CornerNormals(const CoursePick& pick, Direction normals[3]);

// The samples of a pick: each channel whose colour is large enough to tell
// the shading and whose level is not at the top; none near a triangle's edge.
std::vector<ShadingSample> ShadingSamples(const CoursePick& pick, const unsigned char rgb[3], const double colour[3]);

// The level one light and ambient level give a sample.
double PredictedLevel(const ShadingSample& sample, const Direction& light, double ambient);

// The light (not made unit) and ambient level that best explain the
// samples' levels, from `start` and `ambient`, and the worst sample's
// distance from them in levels.
struct FittedLight {
    Direction light = {0, 0, 0};
    double ambient = 0;
    double worst = 0;
};
FittedLight FitLight(const std::vector<ShadingSample>& samples, double ambient, const Direction& start);
