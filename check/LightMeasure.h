// Exercise 01's light, measured: the colours drawn at picked pixels and the
// inspector's normals there, fitted to one light and an ambient level.
#pragma once

#include "CheckRun.h"

#include <map>
#include <string>

// The measures' lines ("  the light's direction: pass (...)") appended to
// `lines`; the number of measures off. Where the light cannot be measured
// (too few picks, no ambient line in the course's shader) -1 with why in
// `cannotRun`.
int MeasureLight(const std::vector<CheckView>& views, const std::map<std::string, RgbPicture>& pictures,
                 const CourseData& course, int seed, const CheckDrawing& drawing, std::string& lines,
                 std::string& cannotRun);
