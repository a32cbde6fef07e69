/*
 * Decides whether a drawn surface matches its height function, from the corners of picked
 * triangles. MeasureSurface gathers picks from the views through SurfacePicks, tries to add one at
 * the centre for a nonzero seed through CentrePick, has CountSurfaceCorners compare the corners
 * with the function, and turns the counts into pass or FAIL lines. Drawing goes through the
 * callbacks in `drawing`, and one that is not set counts as CannotRun. A failure travels up as a
 * negative number with its reason in `cannotRun`.
 */
#include "SurfaceMeasure.h"

#include "Exercises.h"
#include "FloorView.h"
#include "PickChoice.h"
#include "PythonRandom.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int picksPerView = 20;
// Where the surface's own origin stands in the scene.
const double surfaceCentre[3] = {2.5, 0.65, 2.5};

double Dot(const double a[3], const double b[3]) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        sum += a[k] * b[k];
    }
    return sum;
}

double Degrees(double radians) {
    return radians * (180.0 / 3.141592653589793);
}

std::string Counted(const char* format, int off, int all, double limit) {
    char text[256];
    std::snprintf(text, sizeof text, format, off, all, limit);
    return text;
}

int Measure(const std::string& name, bool ok, const std::string& text, std::string& lines) {
    lines += "  " + name + ": " + (ok ? "pass" : "FAIL") + " (" + text + ")\n";
    return ok ? 0 : 1;
}

// Sorts a failed drawing into the two negative results: CannotRun gives -1, another outcome -2.
// The drawing's own error is preferred to the general text.
int Failed(Drawn drawn, const std::string& error, const std::string& what, std::string& cannotRun) {
    cannotRun = error.empty() ? what + " could not be drawn" : error;
    return drawn == Drawn::CannotRun ? -1 : -2;
}

// The picks of pixels spread over the surface in a view, those with normals.
int SurfacePicks(const CheckView& view, const CheckDrawing& drawing, std::vector<CoursePick>& out,
                 std::string& cannotRun) {
    PartMap map;
    std::string error;
    const Drawn mapped = drawing.partMap ? drawing.partMap(drawing.context, view, map, error) : Drawn::CannotRun;
    if (mapped != Drawn::Drawn) {
        return Failed(mapped, error, "the part map of view " + view.name, cannotRun);
    }
    const std::vector<CheckPixel> chosen = SpreadPicks(map, {"surface"}, picksPerView, view.name);
    // A view without surface pixels to pick is not a failure here: another view may still give
    // some, and MeasureSurface reports when none did.
    if (chosen.empty()) {
        return 0;
    }
    std::vector<CoursePick> picks;
    const Drawn picked = drawing.picks ? drawing.picks(drawing.context, view, chosen, picks, error) : Drawn::CannotRun;
    if (picked != Drawn::Drawn) {
        return Failed(picked, error, "the picks of view " + view.name, cannotRun);
    }
    for (const CoursePick& pick : picks) {
        // A pick is dropped whole when it has no part, or when a corner lacks an eye normal and
        // the part is not the floor.
        bool normals = !pick.part.empty();
        for (const PickCorner& corner : pick.corners) {
            normals = normals && (corner.hasEyeNormal || pick.part == "floor");
        }
        if (normals) {
            out.push_back(pick);
        }
    }
    return 0;
}

// Asks for a single pixel and insists on a single pick back. A drawing that succeeds with another
// number of picks is treated as CannotRun, so `failed` becomes -1. On success `failed` is left
// alone.
bool PickOne(const CheckView& view, CheckPixel pixel, const CheckDrawing& drawing, CoursePick& pick, int& failed,
             std::string& cannotRun) {
    std::vector<CoursePick> picks;
    std::string error;
    const Drawn picked = drawing.picks ? drawing.picks(drawing.context, view, {pixel}, picks, error) : Drawn::CannotRun;
    if (picked != Drawn::Drawn || picks.size() != 1) {
        failed = Failed(picked == Drawn::Drawn ? Drawn::CannotRun : picked, error, "a pick of view " + view.name,
                        cannotRun);
        return false;
    }
    pick = picks[0];
    return true;
}

// A pick of a triangle with the surface's centre as a corner, near where the
// centre is drawn in the view; false with found unset when there is none,
// and `failed` set where a drawing failed.
bool CentrePick(const CheckView& view, const CheckDrawing& drawing, CoursePick& found, int& failed,
                std::string& cannotRun) {
    PartMap map;
    std::string error;
    const Drawn mapped = drawing.partMap ? drawing.partMap(drawing.context, view, map, error) : Drawn::CannotRun;
    if (mapped != Drawn::Drawn) {
        failed = Failed(mapped, error, "the part map of view " + view.name, cannotRun);
        return false;
    }
    const std::vector<CheckPixel> floor = PixelsWellInside(map, "floor");
    if (floor.empty()) {
        return false;
    }
    const CheckPixel pixel = floor[PythonRandom(view.name).Choice(floor.size())];
    CoursePick pick;
    if (!PickOne(view, pixel, drawing, pick, failed, cannotRun)) {
        return false;
    }
    double matrix[4][4];
    if (!ViewFromFloorPick(pick, pixel, matrix, cannotRun)) {
        failed = -1;
        return false;
    }
    // The scale is taken from the corner farthest from the view's axis, because dividing by a
    // small eye coordinate would magnify rounding errors.
    const PickCorner* corner = &pick.corners[0];
    for (const PickCorner& c : pick.corners) {
        if (std::fabs(c.eye[0]) + std::fabs(c.eye[1]) > std::fabs(corner->eye[0]) + std::fabs(corner->eye[1])) {
            corner = &c;
        }
    }
    double scale[2];
    // The projection is taken to scale x and y separately, clip = scale * eye, so one corner gives
    // both factors. A coordinate too near zero gives none, and the search ends without a pick or a
    // failure.
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(corner->eye[k]) <= 1e-6) {
            return false;
        }
        scale[k] = corner->clip[k] / corner->eye[k];
    }
    double eye[3];
    for (int i = 0; i < 3; ++i) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            sum += matrix[i][k] * surfaceCentre[k];
        }
        eye[i] = sum + matrix[i][3];
    }
    const double w = view.width, h = view.height;
    // The perspective divide is by -z, as the eye looks along negative z. The result, -1 to 1
    // across the view, is then spread over the pixels, with rows counted from the top: in an 800
    // by 600 view, 0.5 in both gives x = 600 and y = 150.
    const double x = (scale[0] * eye[0] / -eye[2] + 1) / 2 * w;
    const double y = h - (scale[1] * eye[1] / -eye[2] + 1) / 2 * h;
    const int near[8][2] = {{2, 2}, {-2, 2}, {2, -2}, {-2, -2}, {5, 0}, {-5, 0}, {0, 4}, {0, -4}};
    // The first offset that hits a fitting triangle wins, so reordering them can change the pick.
    for (const auto& d : near) {
        // Python's round(): halves to even, as nearbyint in the default mode.
        const CheckPixel at = {static_cast<int>(std::nearbyint(x + d[0])), static_cast<int>(std::nearbyint(y + d[1]))};
        if (at.x < 0 || at.x >= view.width || at.y < 0 || at.y >= view.height) {
            continue;
        }
        CoursePick there;
        if (!PickOne(view, at, drawing, there, failed, cannotRun)) {
            return false;
        }
        bool centre = false;
        for (const PickCorner& c : there.corners) {
            // Height is left out of the test: a centre at the wrong height must still be found, so
            // that it can be counted as off.
            centre = centre || (std::fabs(c.object[0]) < 1e-6 && std::fabs(c.object[2]) < 1e-6);
        }
        if (there.part == "surface" && centre) {
            found = there;
            return true;
        }
    }
    return false;
}

}  // namespace

// Adds to `counts` without clearing it, once per picked corner, so a vertex shared by two picked
// triangles counts twice.
void CountSurfaceCorners(const std::vector<CoursePick>& picks, double a, double b, double c, SurfaceCounts& counts) {
    for (const CoursePick& pick : picks) {
        for (const PickCorner& corner : pick.corners) {
            ++counts.corners;
            const double x = corner.object[0], y = corner.object[1], z = corner.object[2];
            const double none[3] = {0, 0, 0};
            // A missing normal stands as the zero vector, which counts as off both in length (0
            // against 1) and in direction (a cosine of -1, so 180 degrees).
            const double* n = corner.hasNormal ? corner.normal : none;
            // The normal of y = f(x, z) runs along (-df/dx, 1, -df/dz). With a = b = c = 1 at x =
            // z = 0 that is (-1, 1, 0), made unit as about (-0.707, 0.707, 0). The middle 1 keeps
            // the length from being zero.
            double goal[3] = {-a * b * std::cos(b * x) * std::cos(c * z), 1.0,
                              a * c * std::sin(b * x) * std::sin(c * z)};
            const double goalLength = std::sqrt(Dot(goal, goal));
            for (double& g : goal) {
                g /= goalLength;
            }
            counts.heights += std::fabs(y - a * std::sin(b * x) * std::cos(c * z)) > heightTolerance;
            const double length = std::sqrt(Dot(n, n));
            counts.lengths += std::fabs(length - 1) > normalLengthTolerance;
            const double cosine = length != 0 ? Dot(n, goal) / length : -1;
            // Rounding can take the cosine of an opposite normal just below -1, where acos gives
            // NaN. A NaN compares false with the tolerance and would pass as right, hence the
            // clamp.
            counts.directions += Degrees(std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)))) > normalAngleTolerance;
        }
    }
}

int MeasureSurface(const std::vector<CheckView>& views, const std::map<std::string, RgbPicture>& pictures,
                   long long seed, const CheckDrawing& drawing, std::string& lines, std::string& cannotRun) {
    double a = 1, b = 1, c = 1;
    SurfaceHeight(seed, a, b, c);
    std::vector<CoursePick> picks;
    for (std::size_t i = 0; i < views.size() && i < 2; ++i) {
        if (pictures.count(views[i].name) == 0) {
            continue;
        }
        const int failed = SurfacePicks(views[i], drawing, picks, cannotRun);
        if (failed < 0) {
            return failed;
        }
    }
    // For a seed the views are not compared: the centre, which the coarse
    // view's pictures show, is picked as well.
    bool centreFound = false;
    if (seed && !picks.empty() && !views.empty()) {
        CoursePick centre;
        int failed = 0;
        centreFound = CentrePick(views[0], drawing, centre, failed, cannotRun);
        if (failed < 0) {
            return failed;
        }
        if (centreFound) {
            picks.push_back(centre);
        }
    }
    SurfaceCounts counts;
    CountSurfaceCorners(picks, a, b, c, counts);
    // Nothing has been added to `lines` up to here, so a negative result leaves them as they were.
    if (counts.corners == 0) {
        cannotRun = "no pixel of the surface could be inspected";
        return -1;
    }
    int wrong = 0;
    // A centre not found counts as one measure off rather than stopping the check, so a seed can
    // give up to four and seed 0 up to three.
    if (seed && !centreFound) {
        wrong += Measure("the centre", false, "no triangle around the surface's centre could be picked", lines);
    }
    const std::string function = seed ? SurfaceHeightText(seed) : "y = sin x cos z";
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", heightTolerance);
    wrong += Measure("the heights", counts.heights == 0,
                     std::to_string(counts.heights) + " of " + std::to_string(counts.corners) + " picked corners off " +
                         function + " by more than " + limit,
                     lines);
    wrong += Measure("the normals' length", counts.lengths == 0,
                     Counted("%d of %d picked corners' normals not of unit length (within %g)", counts.lengths,
                             counts.corners, normalLengthTolerance),
                     lines);
    wrong += Measure("the normals' direction", counts.directions == 0,
                     Counted("%d of %d picked corners' normals more than %g degrees from the surface's",
                             counts.directions, counts.corners, normalAngleTolerance),
                     lines);
    return wrong;
}
