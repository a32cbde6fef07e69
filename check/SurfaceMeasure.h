// Exercise 07's surface measured as its buffers hold it: the corners of
// picked triangles lie on the height function asked for, with unit normals
// along the surface's own.
#pragma once

#include "CheckDrawing.h"
#include "CheckTypes.h"

#include <map>
#include <string>
#include <vector>

constexpr double heightTolerance = 1e-4;
constexpr double normalLengthTolerance = 1e-3;
constexpr double normalAngleTolerance = 0.5;  // degrees

// The measures' lines appended to `lines`; the number of measures off. For
// a seed (whose views are not compared) a triangle at the surface's centre
// is picked too. -1 with why in `cannotRun` where nothing can be measured or
// a drawing could not run; -2 with the drawing's error where it said what
// the student made cannot be drawn.
int MeasureSurface(const std::vector<CheckView>& views, const std::map<std::string, RgbPicture>& pictures,
                   long long seed, const CheckDrawing& drawing, std::string& lines, std::string& cannotRun);

// The corners' counts of one measure, for its lines.
struct SurfaceCounts {
    int corners = 0;
    int heights = 0;     // off the height function
    int lengths = 0;     // normals not of unit length
    int directions = 0;  // normals off the surface's
};

// The picks' corners counted against y = a sin(b x) cos(c z).
void CountSurfaceCorners(const std::vector<CoursePick>& picks, double a, double b, double c, SurfaceCounts& counts);
