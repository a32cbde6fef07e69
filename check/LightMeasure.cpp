/*
 * Fits one directional light and an ambient level to the colours drawn at picked pixels and
 * compares them with the light asked for. MeasureLight gathers samples view by view through
 * ViewSamples, which asks the drawing for a part map, spreads picks over it, has those pixels
 * inspected and turns each usable pick into samples. FitLight then adjusts the light and ambient
 * until PredictedLevel matches the sampled levels as well as it can. A drawing that fails ends the
 * whole measure with a negative number; otherwise each measure appends a line and adds to the
 * count of those off.
 */
#include "LightMeasure.h"

#include "PickChoice.h"
#include "PythonFormat.h"

#include <array>
#include <cmath>
#include <utility>

// The sums run left to right from zero, as the course's Python sums them, so
// that every machine fits the same light to the last digit.

namespace {

constexpr double lightAngle = 1.0;         // degrees the direction may be off
constexpr double lightLength = 0.02;       // how far from unit length it may be
constexpr double ambientTolerance = 0.01;
constexpr int shadeLevels = 3;             // how far a pick's level may lie from the fitted light's
constexpr int picksPerView = 20;
// Counts samples, not pixels: a pick gives up to three, one a channel, so four picks with three
// usable channels are just enough.
constexpr std::size_t fewestSamples = 12;

double Dot(const Direction& a, const Direction& b) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) sum += a[i] * b[i];
    return sum;
}

// The vector must not be zero, since its length is the divisor.
Direction Unit(const Direction& v) {
    const double length = std::sqrt(Dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Python's max(a, b) and min(a, b): the first unless the second is more (less).
double PyMax(double a, double b) { return b > a ? b : a; }
double PyMin(double a, double b) { return b < a ? b : a; }

using Row = std::array<double, 5>;  // a 4x4 system's row and its right side

// x with a x = b by Gaussian elimination with pivoting; false when singular.
bool Solve(std::array<Row, 4> m, std::array<double, 4>& x) {
    // Takes `m` by value, as the rows are swapped and changed in place. Each column uses the row
    // with the largest entry left, which keeps the factors small and avoids dividing by a zero on
    // the diagonal.
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (std::fabs(m[pivot][col]) < 1e-12) return false;
        std::swap(m[col], m[pivot]);
        // The column is cleared above the diagonal as well as below, so in the end each row holds
        // one unknown and the division after the loop gives it without back substitution.
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (int c = 0; c < 5; ++c) m[r][c] = m[r][c] - f * m[col][c];
        }
    }
    for (int i = 0; i < 4; ++i) x[i] = m[i][4] / m[i][i];
    return true;
}

double Predicted(const ShadingSample& sample, const std::array<double, 4>& p) {
    return PredictedLevel(sample, {p[0], p[1], p[2]}, p[3]);
}

// The colour the course starts a part with; a part named twice has its last.
const PartColour* ColourOf(const CourseData& course, const std::string& part) {
    const PartColour* found = nullptr;
    for (const PartColour& colour : course.colours)
        if (colour.part == part) found = &colour;
    return found;
}

// Each name once, in the order of first appearance, so that a part with several colours is not
// asked for twice.
std::vector<std::string> PartNames(const CourseData& course) {
    std::vector<std::string> names;
    for (const PartColour& colour : course.colours) {
        bool seen = false;
        for (const std::string& name : names) seen = seen || name == colour.part;
        if (!seen) names.push_back(colour.part);
    }
    return names;
}

// Gives 1 for a measure that is off, so the caller can add the results up to the number it
// returns.
int Measure(std::string& lines, const std::string& name, bool ok, const std::string& text) {
    lines += "  " + name + ": " + (ok ? "pass" : "FAIL") + " (" + text + ")\n";
    return ok ? 0 : 1;
}

// -1 where the drawing could not run, -2 where it said the student's work
// cannot be drawn; why in `cannotRun`.
int Failed(Drawn drawn, const std::string& error, const char* what, const CheckView& view, std::string& cannotRun) {
    cannotRun = error.empty() ? std::string(what) + " of view " + view.name + " could not be drawn" : error;
    return drawn == Drawn::CannotRun ? -1 : -2;
}

// The samples of one view's picks added to `samples`: 0, or as MeasureLight
// when a drawing failed.
int ViewSamples(const CheckView& view, const RgbPicture& picture, const CourseData& course,
                 const CheckDrawing& drawing, std::vector<ShadingSample>& samples, std::string& cannotRun) {
    PartMap map;
    std::string error;
    // A drawing function that is not set counts as CannotRun; with no error text, Failed then
    // words the reason itself.
    const Drawn mapped = drawing.partMap ? drawing.partMap(drawing.context, view, map, error) : Drawn::CannotRun;
    if (mapped != Drawn::Drawn) return Failed(mapped, error, "the part map", view, cannotRun);
    // The view's name is the seed, so the same part map gives the same pixels on every run.
    const std::vector<CheckPixel> chosen = SpreadPicks(map, PartNames(course), picksPerView, view.name);
    // A view without usable pixels is no failure here; MeasureLight checks the total over all
    // views.
    if (chosen.empty()) return 0;
    std::vector<CoursePick> picks;
    const Drawn picked = drawing.picks ? drawing.picks(drawing.context, view, chosen, picks, error) : Drawn::CannotRun;
    if (picked != Drawn::Drawn) return Failed(picked, error, "the picks", view, cannotRun);
    // Picks and pixels are matched by index below, so a different count would pair colours with
    // the wrong triangles.
    if (picks.size() != chosen.size()) {
        cannotRun = "the inspector answered " + std::to_string(picks.size()) + " of the " +
                    std::to_string(chosen.size()) + " pixels asked in view " + view.name;
        return -1;
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const CoursePick& pick = picks[i];
        const CheckPixel pixel = chosen[i];
        if (pick.part.empty()) continue;
        bool normals = true;
        // The floor may lack normals, because CornerNormals works its normal out from the corners'
        // places.
        for (const PickCorner& corner : pick.corners) normals = normals && (corner.hasEyeNormal || pick.part == "floor");
        const PartColour* colour = ColourOf(course, pick.part);
        if (!normals || !colour) continue;
        // The pixel comes from the part map and the colour from another picture, so both the
        // bounds and the byte count are checked before the index is taken.
        if (pixel.x < 0 || pixel.y < 0 || pixel.x >= picture.width || pixel.y >= picture.height ||
            picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3)
            continue;
        const unsigned char* rgb = &picture.rgb[(static_cast<std::size_t>(pixel.y) * picture.width + pixel.x) * 3];
        const std::vector<ShadingSample> more = ShadingSamples(pick, rgb, colour->rgb);
        samples.insert(samples.end(), more.begin(), more.end());
    }
    return 0;
}

}  // namespace

Direction FloorEyeNormal(const CoursePick& pick) {
    const PickCorner* c = pick.corners;
    Direction a, b;
    for (int k = 0; k < 3; ++k) {
        a[k] = c[1].eye[k] - c[0].eye[k];
        b[k] = c[2].eye[k] - c[0].eye[k];
    }
    // The cross product of two edges is at right angles to the floor, but its sign follows the
    // order of the corners.
    const Direction n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // The y part of the same cross product in object space. Corners (0,0,0), (0,0,1), (1,0,0) give
    // 1 and the normal stays; with the last two swapped it is -1 and the normal is turned round,
    // so it points to +y either way.
    const double up = (c[1].object[2] - c[0].object[2]) * (c[2].object[0] - c[0].object[0]) -
                      (c[1].object[0] - c[0].object[0]) * (c[2].object[2] - c[0].object[2]);
    const Direction u = Unit(n);
    return up >= 0 ? u : Direction{-u[0], -u[1], -u[2]};
}

bool CornerNormals(const CoursePick& pick, Direction normals[3]) {
    if (pick.part.empty()) return false;
    if (pick.part == "floor") {
        normals[0] = normals[1] = normals[2] = FloorEyeNormal(pick);
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (!pick.corners[i].hasEyeNormal) return false;
        const double* n = pick.corners[i].eyeNormal;
        normals[i] = {n[0], n[1], n[2]};
    }
    return true;
}

std::vector<ShadingSample> ShadingSamples(const CoursePick& pick, const unsigned char rgb[3], const double colour[3]) {
    std::vector<ShadingSample> samples;
    ShadingSample sample;
    if (!CornerNormals(pick, sample.normals) || !pick.hasBarycentric) return samples;
    const double* b = pick.barycentric;
    // A smallest weight under 0.05 means the pixel lies close to an edge of its triangle, where
    // the colour drawn may not be this triangle's alone.
    if (PyMin(PyMin(b[0], b[1]), b[2]) < 0.05) return samples;
    // Perspective-correct: each window-space weight over its corner's clip w.
    double raw[3];
    double total = 0.0;
    // Weights 0.5, 0.25, 0.25 with clip w 2, 1, 1 become 0.25 each before scaling, so each corner
    // ends with one third. The floor of 1e-9 keeps a w of zero from dividing by zero.
    for (int i = 0; i < 3; ++i) {
        raw[i] = b[i] / PyMax(1e-9, std::fabs(pick.corners[i].clip[3]));
        total += raw[i];
    }
    for (int i = 0; i < 3; ++i) sample.weights[i] = raw[i] / total;
    for (int ch = 0; ch < 3; ++ch) {
        // A level near 255 may have been cut off there and would pull the fit towards too weak a
        // light.
        if (colour[ch] < 0.5 || rgb[ch] >= 250) continue;
        sample.k = colour[ch];
        sample.level = rgb[ch];
        samples.push_back(sample);
    }
    return samples;
}

double PredictedLevel(const ShadingSample& sample, const Direction& light, double ambient) {
    double diffuse = 0.0;
    // Each corner is clamped at zero before the weights mix them, as in shading worked out at the
    // corners. Dots of 0.6, -0.6 and 0 with equal weights give 0.2, where clamping the mix would
    // give 0.
    for (int i = 0; i < 3; ++i) diffuse += sample.weights[i] * PyMax(Dot(sample.normals[i], light), 0.0);
    // With k 0.8, ambient 0.2 and diffuse 0.5 the level is 255 * 0.8 * (0.2 + 0.8 * 0.5) = 122.4.
    return 255 * sample.k * (ambient + (1 - ambient) * diffuse);
}

FittedLight FitLight(const std::vector<ShadingSample>& samples, double ambient, const Direction& start) {
    // Gauss-Newton from the light and ambient asked for, with forward differences.
    const Direction u = Unit(start);
    // The unknowns are the light's three components and the ambient level, in this order;
    // Predicted unpacks them the same way.
    std::array<double, 4> p = {u[0], u[1], u[2], ambient};
    for (int iteration = 0; iteration < 20; ++iteration) {
        std::array<Row, 4> system = {};
        for (const ShadingSample& s : samples) {
            const double r = s.level - Predicted(s, p);
            std::array<double, 4> grad;
            // How much the level changes with each unknown, from a nudge of 1e-6 to that one
            // alone.
            for (int k = 0; k < 4; ++k) {
                std::array<double, 4> q = p;
                q[k] += 1e-6;
                grad[k] = (Predicted(s, q) - Predicted(s, p)) / 1e-6;
            }
            // Adds the sample to the least-squares equations: products of the slopes on the left,
            // slope times remaining error in the fifth column.
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) system[i][j] += grad[i] * grad[j];
                system[i][4] += grad[i] * r;
            }
        }
        std::array<double, 4> step;
        // Samples that cannot tell the four unknowns apart, or no samples at all, make the system
        // singular; the values reached so far are then kept.
        if (!Solve(system, step)) break;
        double largest = std::fabs(step[0]);
        for (int k = 0; k < 4; ++k) {
            p[k] = p[k] + step[k];
            largest = PyMax(largest, std::fabs(step[k]));
        }
        // Stops once no unknown moved by 1e-7 or more; otherwise the loop ends after 20 rounds.
        if (largest < 1e-7) break;
    }
    FittedLight fitted;
    // Left at its fitted length, because MeasureLight judges the length as a measure of its own.
    fitted.light = {p[0], p[1], p[2]};
    fitted.ambient = p[3];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double off = std::fabs(samples[i].level - Predicted(samples[i], p));
        fitted.worst = i == 0 ? off : PyMax(fitted.worst, off);
    }
    return fitted;
}

int MeasureLight(const std::vector<CheckView>& views, const std::map<std::string, RgbPicture>& pictures,
                 const CourseData& course, int seed, const CheckDrawing& drawing, std::string& lines,
                 std::string& cannotRun) {
    std::vector<ShadingSample> samples;
    for (const CheckView& view : views) {
        const auto picture = pictures.find(view.name);
        if (picture == pictures.end()) continue;
        const int failed = ViewSamples(view, picture->second, course, drawing, samples, cannotRun);
        // Both -1 and -2 are passed on as they are, with the reason already in `cannotRun`.
        if (failed) return failed;
    }
    if (samples.size() < fewestSamples) {
        cannotRun = "too few pixels of the views could be inspected to measure the light";
        return -1;
    }
    const std::optional<double> goalAmbient = AmbientLevel(course.startShader);
    if (!goalAmbient) {
        cannotRun = "the course's shader file has no line 'const float ambient = ...;' to measure against";
        return -1;
    }
    const double ambientGoal = *goalAmbient;
    const Direction goal = Unit(*SeedLight("01", seed, DefaultLight(course.startShader)));
    const FittedLight fitted = FitLight(samples, ambientGoal, goal);

    int wrong = 0;
    // Rounding can put the dot of two unit vectors just above 1, where acos gives no number, so it
    // is clamped first.
    const double cosine = PyMax(-1.0, PyMin(1.0, Dot(Unit(fitted.light), goal)));
    const double angle = std::acos(cosine) * (180.0 / 3.141592653589793);  // math.degrees
    const double length = std::sqrt(Dot(fitted.light, fitted.light));
    wrong += Measure(lines, "the light's direction", angle <= lightAngle,
                     PythonFormat("%.1f", angle) + " degrees from the one asked for; at most " +
                         PythonFormat("%g", lightAngle) + " may be");
    wrong += Measure(lines, "its length", std::fabs(length - 1) <= lightLength,
                     PythonFormat("%.3f", length) + "; unit length is 1");
    wrong += Measure(lines, "the ambient light", std::fabs(fitted.ambient - ambientGoal) <= ambientTolerance,
                     PythonFormat("%.3f", fitted.ambient) + "; it stays " + PythonFormat("%g", ambientGoal));
    std::size_t away = 0, darker = 0;
    for (const ShadingSample& s : samples) {
        bool turnedAway = true;
        // All three corners must face away by more than a small margin, so that the light asked
        // for adds nothing and only the ambient level is left.
        for (const Direction& n : s.normals) turnedAway = turnedAway && Dot(n, goal) < -0.05;
        if (!turnedAway) continue;
        ++away;
        // With k 0.8 and ambient 0.2 the ambient level is 40.8, so a drawn level below 37.8 counts
        // as too dark.
        if (s.level < s.k * ambientGoal * 255 - shadeLevels) ++darker;
    }
    // Without such faces there is no line for them, so the number of lines varies with the picks.
    if (away)
        wrong += Measure(lines, "faces turned away from the light", darker == 0,
                         std::to_string(darker) + " of " + std::to_string(away) +
                             " picked pixels on them are darker than the ambient level");
    // Left out when faces are too dark: that measure has already failed, and the same pixels would
    // also spoil the fit's worst distance.
    if (darker == 0)
        wrong += Measure(lines, "the shading", fitted.worst <= shadeLevels,
                         "every picked pixel within " + PythonFormat("%.1f", fitted.worst) +
                             " levels of one light and ambient; at most " + std::to_string(shadeLevels) +
                             " may be");
    return wrong;
}
