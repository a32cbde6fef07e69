/*
 * Checks the moon in two stages: how it is drawn, then where it is. DrawLists compares the passes
 * and mesh of the parts "moon" and "sphere" in three normal modes. MeasureMoon then picks moon
 * pixels in each view, takes their triangles' corners from eye space back to world space and
 * compares their distance from MoonCentre with the radius asked for. The view matrix is worked out
 * once, from a floor pick in the first view that shows the moon, and used for the later views too,
 * so the views must share one camera.
 */
#include "MoonMeasure.h"

#include "Exercises.h"
#include "FloorView.h"
#include "PickChoice.h"
#include "PythonRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int moonPicks = 3;  // picks of the moon in each view
const double figureBase[3] = {-2.5, 2.0, -2.5};
// A full turn takes 100 frames, since MoonCentre multiplies the phase by 2 pi.
constexpr double animationStep = 0.01;  // the animation's phase a frame
constexpr double pi = 3.141592653589793;

int Measure(const std::string& name, bool ok, const std::string& text, std::string& lines) {
    lines += "  " + name + ": " + (ok ? "pass" : "FAIL") + " (" + text + ")\n";
    return ok ? 0 : 1;
}

// To be called only when the drawing did not answer Drawn: CannotRun becomes -1, any other answer
// -2.
int Failed(Drawn drawn, const std::string& error, const std::string& what, std::string& cannotRun) {
    cannotRun = error.empty() ? what + " could not be drawn" : error;
    return drawn == Drawn::CannotRun ? -1 : -2;
}

std::string G(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

CheckView DrawsView(const std::string& keys) {
    CheckView view;
    view.name = "draws";
    view.keys = keys;
    view.width = viewWidth;
    view.height = viewHeight;
    return view;
}

// In each normal mode, the moon drawn in the sphere's passes with its mesh.
int DrawLists(const CheckDrawing& drawing, std::string& lines, std::string& cannotRun) {
    int wrong = 0;
    // The keys that bring up each mode, then the mode's number as the line shows it.
    const char* const modes[3][2] = {{"w", "0"}, {"w n", "1"}, {"w n n", "2"}};
    for (const auto& mode : modes) {
        std::vector<CourseDraw> draws;
        std::string error;
        const CheckView view = DrawsView(mode[0]);
        const Drawn drawn = drawing.draws ? drawing.draws(drawing.context, view, draws, error) : Drawn::CannotRun;
        if (drawn != Drawn::Drawn) {
            return Failed(drawn, error.empty() && !drawing.draws ? "this program cannot list its draws" : error,
                          "the draw list", cannotRun);
        }
        // These point into `draws`, which must not change while they are in use.
        std::vector<const CourseDraw*> sphere, moon;
        for (const CourseDraw& draw : draws) {
            if (draw.part == "sphere") sphere.push_back(&draw);
            if (draw.part == "moon") moon.push_back(&draw);
        }
        std::vector<int> passes, moonPasses;
        for (const CourseDraw* d : sphere) passes.push_back(d->pass);
        for (const CourseDraw* d : moon) moonPasses.push_back(d->pass);
        // Sorted so that the order of drawing does not matter while the number of draws still
        // does: sphere in 0, 1 and moon in 1, 0 agree, but a moon drawn twice in pass 0 does not.
        std::sort(passes.begin(), passes.end());
        std::sort(moonPasses.begin(), moonPasses.end());
        bool sameMesh = true;
        for (const CourseDraw* m : moon) {
            // The mesh is compared through the draws' counts, each moon draw against the sphere's
            // first; where neither has a count they are taken as equal.
            sameMesh = sameMesh && (sphere.empty() || (m->hasCount == sphere[0]->hasCount &&
                                                       (!m->hasCount || m->count == sphere[0]->count)));
        }
        const bool ok = moonPasses == passes && sameMesh;
        const std::string found = moon.empty() ? std::string("no part named moon")
                                               : "drawn " + std::to_string(moon.size()) + " time" +
                                                     (moon.size() == 1 ? "" : "s");
        std::string passList;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            passList += (i ? " and " : "") + std::to_string(passes[i]);
        }
        wrong += Measure(std::string("in normal mode ") + mode[1] + ", the part \"moon\"", ok,
                         found + "; the figure's parts are drawn in pass" + (passes.size() > 1 ? "es " : " ") +
                             passList + ", with the sphere's mesh",
                         lines);
    }
    return wrong;
}

// A point's world coordinates from its eye coordinates and the view matrix
// (a rotation and a translation).
void WorldOfEye(const double view[4][4], const double eye[4], double world[3]) {
    double d[3];
    // Undoes the translation first, then the rotation. The loop below runs down the columns of
    // `view`, which multiplies by the transpose, and for a rotation that is the inverse. With no
    // rotation and a translation of (0, 0, -10), eye (1, 2, -7) gives world (1, 2, 3).
    for (int k = 0; k < 3; ++k) d[k] = eye[k] - view[k][3];
    for (int k = 0; k < 3; ++k) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) sum += view[i][k] * d[i];
        world[k] = sum;
    }
}

bool PartMapOf(const CheckView& view, const CheckDrawing& drawing, PartMap& map, int& failed, std::string& cannotRun) {
    std::string error;
    const Drawn drawn = drawing.partMap ? drawing.partMap(drawing.context, view, map, error) : Drawn::CannotRun;
    if (drawn != Drawn::Drawn) {
        failed = Failed(drawn, error, "the part map of view " + view.name, cannotRun);
        return false;
    }
    return true;
}

bool PicksAt(const CheckView& view, const std::vector<CheckPixel>& pixels, const CheckDrawing& drawing,
             std::vector<CoursePick>& picks, int& failed, std::string& cannotRun) {
    std::string error;
    const Drawn drawn = drawing.picks ? drawing.picks(drawing.context, view, pixels, picks, error) : Drawn::CannotRun;
    // The caller relies on the picks' order and number, so a wrong number is treated as a drawing
    // that could not run, even when the drawing reported success.
    if (drawn != Drawn::Drawn || picks.size() != pixels.size()) {
        failed = Failed(drawn == Drawn::Drawn ? Drawn::CannotRun : drawn, error, "the picks of view " + view.name,
                        cannotRun);
        return false;
    }
    return true;
}

}  // namespace

void MoonCentre(double distance, bool otherWay, int frames, double centre[3]) {
    // At distance 3, frame 0 gives (-2.5, 1, 0.5). Frame 25 is a quarter turn and gives (0.5, 1,
    // -2.5), or (-5.5, 1, -2.5) the other way.
    const double turn = (otherWay ? -1 : 1) * animationStep * frames * 2 * pi;
    centre[0] = figureBase[0] + distance * std::sin(turn);
    centre[1] = figureBase[1] - 1.0;
    centre[2] = figureBase[2] + distance * std::cos(turn);
}

int MeasureMoon(const std::vector<CheckView>& views, long long seed, const CheckDrawing& drawing, std::string& lines,
                std::string& cannotRun) {
    int wrong = DrawLists(drawing, lines, cannotRun);
    // Only a negative result ends the measure; draw lists that are off are counted and the moon's
    // place is still measured.
    if (wrong < 0) {
        return wrong;
    }
    double across = 0, distance = 0;
    bool otherWay = true;
    SeedMoon(seed, across, distance, otherWay);
    const double radius = across / 2;
    bool haveView = false;
    // Filled by ViewFromFloorPick and read only once `haveView` is true.
    double view[4][4];
    int off = 0, corners = 0, failed = 0;
    double worst = 0;
    std::vector<std::string> unseen;
    for (const CheckView& v : views) {
        PartMap map;
        if (!PartMapOf(v, drawing, map, failed, cannotRun)) {
            return failed;
        }
        const std::vector<CheckPixel> pixels = PixelsWellInside(map, "moon");
        if (pixels.empty()) {
            // The view is remembered and the others still go on, so that one line at the end can
            // name every view without the moon.
            unseen.push_back(v.name);
            continue;
        }
        // The floor's pick first, for the view matrix, then the moon's, in one frame.
        std::vector<CheckPixel> chosen;
        CheckPixel floorPixel;
        if (!haveView) {
            const std::vector<CheckPixel> floor = PixelsWellInside(map, "floor");
            if (floor.empty()) {
                cannotRun = "the view " + v.name + " shows no floor to find the view from";
                return -1;
            }
            floorPixel = floor[PythonRandom(v.name).Choice(floor.size())];
            chosen.push_back(floorPixel);
        }
        double centre[3];
        // Worked out for each view, as the views may be taken after different numbers of frames.
        MoonCentre(distance, otherWay, v.frames, centre);
        const std::size_t count = std::min<std::size_t>(moonPicks, pixels.size());
        // A new generator with the same seed, so the moon's pixels do not depend on whether a
        // floor pixel was chosen before them.
        for (const std::size_t i : PythonRandom(v.name).Sample(pixels.size(), count)) {
            chosen.push_back(pixels[i]);
        }
        std::vector<CoursePick> picks;
        if (!PicksAt(v, chosen, drawing, picks, failed, cannotRun)) {
            return failed;
        }
        // The floor's pixel was put in first, so its pick is picks[0]; it is taken out once the
        // matrix is found, which leaves the moon's.
        if (!haveView) {
            if (!ViewFromFloorPick(picks[0], floorPixel, view, cannotRun)) {
                return -1;
            }
            picks.erase(picks.begin());
            haveView = true;
        }
        for (const CoursePick& pick : picks) {
            // The inspector may name another part than the map did at this pixel; such a pick says
            // nothing about the moon.
            if (pick.part != "moon") {
                continue;
            }
            for (const PickCorner& corner : pick.corners) {
                double world[3];
                WorldOfEye(view, corner.eye, world);
                double sum = 0;
                for (int k = 0; k < 3; ++k) sum += (world[k] - centre[k]) * (world[k] - centre[k]);
                // The distance from the ball's surface, inwards or outwards: for a moon 2 across,
                // a corner 1.02 from the centre has a gap of 0.02 and is off.
                const double gap = std::fabs(std::sqrt(sum) - radius);
                ++corners;
                off += gap > moonTolerance;
                worst = std::max(worst, gap);
            }
        }
    }
    const std::string asked = G(across) + " across, at distance " + G(distance) +
                              " and 1 below the base point, going round " +
                              (otherWay ? "the other way from the sphere" : "the same way as the sphere");
    // The place gets one line in all: a view without the moon is reported before corners that are
    // off, and either adds one to the count.
    if (!unseen.empty()) {
        std::string names;
        for (std::size_t i = 0; i < unseen.size(); ++i) names += (i ? ", " : "") + unseen[i];
        return wrong + Measure("the moon's place", false,
                               "no pixel of the moon in view" + std::string(unseen.size() > 1 ? "s " : " ") + names +
                                   "; asked for: " + asked,
                               lines);
    }
    if (off) {
        char text[200];
        std::snprintf(text, sizeof text, "%d of %d picked corners of it off the ball asked for by more than %g (by up to %.2f)",
                      off, corners, moonTolerance, worst);
        return wrong + Measure("the moon's place", false, std::string(text) + "; asked for: " + asked, lines);
    }
    return wrong + Measure("the moon's place", true, "every picked corner of it on the ball asked for: " + asked, lines);
}
