// The lines are what the course's Python check measured on the same draw
// lists and picks: a floor below, a moon above it whose picked corners lie
// on a ball around the centre asked for.
#include "MoonMeasure.h"

#include "Exercises.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The moon the drawing shows.
struct Moon {
    // Half of the 0.8 across that the expected lines ask for, so a default Moon is the one that
    // passes.
    double radius = 0.4;
    int drawn = 1;             // draw calls of the moon in each pass
    bool onlyFirst = false;    // the moon seen in the first view alone
};

// Turns by 0.5 radians about y, then moves by (0.25, -2, -29). The turn and the move keep lengths,
// so corners on a ball in object space lie on an equal ball in eye space, and the object position
// is kept beside the eye one.
PickCorner Corner(const double p[3]) {
    const double c = std::cos(0.5), s = std::sin(0.5);
    const double m[3][4] = {{c, 0, s, 0.25}, {0, 1, 0, -2.0}, {-s, 0, c, -29.0}};
    PickCorner corner;
    for (int i = 0; i < 3; ++i) {
        corner.object[i] = p[i];
        corner.eye[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
    }
    return corner;
}

CoursePick PickAt(const Moon& moon, CheckPixel pixel, int frames) {
    CoursePick pick;
    // The same row splits floor from the rest in the part map of Drawing; the two must agree, or a
    // pixel mapped as moon would be picked as floor.
    if (pixel.y >= 200) {
        const double corners[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 3}};
        pick.part = "floor";
        for (int k = 0; k < 3; ++k) pick.corners[k] = Corner(corners[k]);
        return pick;
    }
    pick.part = "moon";
    double centre[3];
    MoonCentre(3.0, true, frames, centre);
    for (int k = 0; k < 3; ++k) {
        // The angles depend on the pixel and on k, so the corners spread over the ball. Whatever
        // they are, d has length 1 (cos² + sin² used twice), which puts each corner at moon.radius
        // from the centre, up to rounding.
        const double t = pixel.x * 0.37 + pixel.y * 0.11 + k * 2.1, ph = pixel.x * 0.05 - pixel.y * 0.07 + k;
        const double d[3] = {std::cos(t) * std::cos(ph), std::sin(ph), std::sin(t) * std::cos(ph)};
        double p[3];
        for (int i = 0; i < 3; ++i) p[i] = centre[i] + moon.radius * d[i];
        pick.corners[k] = Corner(p);
    }
    return pick;
}

// The callbacks capture nothing and get the moon back through context, a plain pointer to the
// caller's object: the moon must outlive every use of the drawing.
CheckDrawing Drawing(Moon& moon) {
    CheckDrawing drawing;
    drawing.context = &moon;
    drawing.draws = [](void* context, const CheckView& view, std::vector<CourseDraw>& draws, std::string&) {
        const Moon& m = *static_cast<Moon*>(context);
        const bool normals = view.keys.find('n') != std::string::npos;
        draws.push_back({"floor", 1, true, 6});
        // With 'n' among the view's keys the sphere and the moon are drawn in passes 1 and 2, the
        // floor in pass 1 only. A moon with drawn = 2 is then listed four times.
        for (int pass = 1; pass <= (normals ? 2 : 1); ++pass) {
            draws.push_back({"sphere", pass, true, 960});
            for (int k = 0; k < m.drawn; ++k) draws.push_back({"moon", pass, true, 960});
        }
        return Drawn::Drawn;
    };
    drawing.partMap = [](void* context, const CheckView& view, PartMap& map, std::string&) {
        const bool seen = !static_cast<Moon*>(context)->onlyFirst || view.name == "frame-1";
        map.width = view.width;
        map.height = view.height;
        map.names = {"floor", "moon"};
        // A code is the place in names counted from 1, and 0 is background. The moon is a 30x30
        // square, x 150 to 179 and y 60 to 89, present where seen holds.
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                map.codes.push_back(y >= 200 ? 1 : seen && x >= 150 && x < 180 && y >= 60 && y < 90 ? 2 : 0);
        return Drawn::Drawn;
    };
    drawing.picks = [](void* context, const CheckView& view, const std::vector<CheckPixel>& pixels,
                       std::vector<CoursePick>& picks, std::string&) {
        for (const CheckPixel& pixel : pixels) picks.push_back(PickAt(*static_cast<Moon*>(context), pixel, view.frames));
        return Drawn::Drawn;
    };
    return drawing;
}

// Takes the moon by value, so the pointer in the drawing stays good for the whole call. A negative
// count means nothing was measured, and the reason is returned in place of the lines.
std::string Measured(Moon moon, int& wrong) {
    std::string lines, why;
    wrong = MeasureMoon(FindExercise("03")->views, 0, Drawing(moon), lines, why);
    return wrong < 0 ? why : lines;
}

const char* const asked = "0.8 across, at distance 3 and 1 below the base point, going round the other way from the sphere";

// once is the count in mode 0; modes 1 and 2 have a second pass and so twice as many.
// Modes("FAIL", 2) says "2 times", then "4 times" for both others.
std::string Modes(const char* verdict, int once) {
    const std::string times = std::to_string(once) + (once == 1 ? " time" : " times");
    const std::string twice = std::to_string(2 * once) + " times";
    return std::string("  in normal mode 0, the part \"moon\": ") + verdict + " (drawn " + times +
           "; the figure's parts are drawn in pass 1, with the sphere's mesh)\n"
           "  in normal mode 1, the part \"moon\": " + verdict + " (drawn " + twice +
           "; the figure's parts are drawn in passes 1 and 2, with the sphere's mesh)\n"
           "  in normal mode 2, the part \"moon\": " + verdict + " (drawn " + twice +
           "; the figure's parts are drawn in passes 1 and 2, with the sphere's mesh)\n";
}

TEST(MoonMeasure, TheMoonAskedForPasses) {
    int wrong = -1;
    EXPECT_EQ(Measured(Moon(), wrong), Modes("pass", 1) + "  the moon's place: pass (every picked corner of it on the "
                                                           "ball asked for: " + asked + ")\n");
    EXPECT_EQ(wrong, 0);
}

// Radius 0.45 against 0.4 puts each corner 0.05 off, beyond the 0.01 allowed; 27 corners are nine
// picks of three. The three mode lines fail for the doubled draws and the place line for the
// radius, hence 4.
TEST(MoonMeasure, AMoonTooLargeAndDrawnTwiceFails) {
    Moon moon;
    moon.radius = 0.45;
    moon.drawn = 2;
    int wrong = -1;
    EXPECT_EQ(Measured(moon, wrong), Modes("FAIL", 2) + "  the moon's place: FAIL (27 of 27 picked corners of it off "
                                                         "the ball asked for by more than 0.01 (by up to 0.05); "
                                                         "asked for: " + asked + ")\n");
    EXPECT_EQ(wrong, 4);
}

// onlyFirst changes the part map but not the draw lists, so the mode lines still pass and the
// place line alone fails.
TEST(MoonMeasure, AMoonNotSeenInAViewFails) {
    Moon moon;
    moon.onlyFirst = true;
    int wrong = -1;
    EXPECT_EQ(Measured(moon, wrong), Modes("pass", 1) + "  the moon's place: FAIL (no pixel of the moon in views "
                                                         "frame-30, frame-60; asked for: " + asked + ")\n");
    EXPECT_EQ(wrong, 1);
}

}  // namespace
