// A small fake drawing: two views of a sphere above a floor, lit by a known
// light, whose picks give corners and normals. The expected lines and
// numbers are what the course's Python checker measured on the same views,
// drawn by the same formulas, printed by the interpreter.
#include "LightMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Both views have this size, which the pictures, the part map and the picks share. The tests index
// pixels by it, row by row.
constexpr int width = 80;
constexpr int height = 60;
// The floor's up direction (0, 1, 0) after the tilt in SetEye: 0.8 and 0.6 are the factors that
// o[1] gets there. Change one and the other has to follow, or the drawn floor no longer fits its
// corners.
const Direction floorNormal = {0.0, 0.8, 0.6};

// Needs a vector that is not zero, since it divides by the length.
Direction Unit(const Direction& v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

// 1 the floor below row 40, 2 the sphere above it, 0 the background.
int CodeAt(int view, int x, int y) {
    // The floor is tested first and is the same in both views. The sphere is a rectangle whose
    // left edge moves from column 10 to 11 in the second view.
    if (y >= 40) return 1;
    return 10 + view <= x && x < 70 && 4 <= y ? 2 : 0;
}

// Tilts the point about the x axis, with cosine 0.8 and sine 0.6, then moves it 10 away along -z.
// A floor point (x, 0, z) lands at (x, -0.6z, 0.8z - 10).
void SetEye(PickCorner& corner) {
    const double* o = corner.object;
    corner.eye[0] = o[0];
    corner.eye[1] = o[1] * 0.8 - o[2] * 0.6;
    corner.eye[2] = o[1] * 0.6 + o[2] * 0.8 - 10.0;
}

// Depends on nothing but its arguments. Picture shades a pixel from this pick and FakePicks later
// hands out the same one, so the measurement sees exactly the geometry that was drawn.
CoursePick PickAt(int view, int x, int y) {
    CoursePick pick;
    pick.pixel = {x, y};
    const int code = CodeAt(view, x, y);
    // The background keeps an empty part name, which Picture uses to leave the pixel black.
    if (code == 0) return pick;
    pick.hasBarycentric = true;
    // The three weights add up to 1 because the x terms cancel. For x up to 79 they stay at 0.2 or
    // more, well away from the triangle's edges, where samples are refused.
    pick.barycentric[0] = 0.2 + 0.001 * x;
    pick.barycentric[1] = 0.3;
    pick.barycentric[2] = 0.5 - 0.001 * x;
    // The three corners have unequal clip w, so weighting by plain barycentrics would give other
    // levels than the perspective-correct weights.
    const double w[3] = {4.0 + x * 0.01, 5.0, 6.0 - y * 0.01};
    for (int i = 0; i < 3; ++i) pick.corners[i].clip[3] = w[i];
    if (code == 1) {
        pick.part = "floor";
        // The corners are p, p + z and p + x, and the cross product of those edges, z by x, points
        // up. No eye normal is set for the floor, so its normal has to come from these corners.
        const double objects[3][3] = {{x * 0.1, 0.0, y * 0.1}, {x * 0.1, 0.0, y * 0.1 + 1.0}, {x * 0.1 + 1.0, 0.0, y * 0.1}};
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) pick.corners[i].object[k] = objects[i][k];
            SetEye(pick.corners[i]);
        }
        return pick;
    }
    pick.part = "sphere";
    // The direction varies with the pixel and always leans towards the viewer, z being 15. The
    // shift of 7 gives the second view other normals at the same pixel, hence more directions to
    // fit a light to.
    const Direction n = {x - 40.0 + 7.0 * view, 20.0 - y, 15.0};
    for (int i = 0; i < 3; ++i) {
        Direction m = n;
        // Corner i is nudged along axis i, so the three normals differ and the interpolation has
        // an effect.
        m[i] += 2.0;
        const Direction u = Unit(m);
        pick.corners[i].hasEyeNormal = true;
        for (int k = 0; k < 3; ++k) pick.corners[i].eyeNormal[k] = u[k];
    }
    return pick;
}

// The colours' order, floor then sphere, is relied on by Picture, which picks them by index. The
// statics live to the end of the program, so the returned reference stays valid.
const CourseData& Course(bool withAmbient = true) {
    static CourseData course{"", {{"floor", {1.0, 0.4, 0.4}}, {"sphere", {0.6, 0.4, 1.0}}},
                             "const vec3 lightDir = normalize(vec3(0.4, 0.8, 0.6));\nconst float ambient = 0.3;\n"};
    // Built after the first course because it copies that one's colours. It lacks the ambient
    // line, which MeasureLight needs to measure against.
    static CourseData noAmbient{"", course.colours, "const vec3 lightDir = normalize(vec3(0.4, 0.8, 0.6));\n"};
    return withAmbient ? course : noAmbient;
}

// The fake shader: each corner's diffuse term weighted perspective-correct, as the course's shaders interpolate.
int Level(const CoursePick& pick, double k, const Direction& light, double ambient) {
    // Dividing each weight by its corner's clip w, then by the total, gives perspective-correct
    // weights that add up to 1.
    double raw[3];
    for (int i = 0; i < 3; ++i) raw[i] = pick.barycentric[i] / pick.corners[i].clip[3];
    const double total = raw[0] + raw[1] + raw[2];
    double diffuse = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double* e = pick.corners[i].eyeNormal;
        const Direction n = pick.part == "floor" ? floorNormal : Direction{e[0], e[1], e[2]};
        const double d = n[0] * light[0] + n[1] * light[1] + n[2] * light[2];
        // Negative terms are cut to 0 per corner, before the weighting. Cutting after the sum
        // would let a corner that faces away darken the others.
        diffuse += raw[i] / total * (d > 0.0 ? d : 0.0);
    }
    // With k 0.6 and ambient 0.3, a face turned away gets 255 * 0.6 * 0.3 = 45.9, stored as 46,
    // and a fully lit one gets 153.
    const double value = 255.0 * k * (ambient + (1.0 - ambient) * diffuse);
    // Adding 0.5 before the cast rounds to the nearest level, and the minimum keeps the value
    // within a byte.
    return std::min(255, static_cast<int>(value + 0.5));
}

// Starts all black and fills in the pixels that have a part, three bytes each.
RgbPicture Picture(int view, const Direction& light, double ambient) {
    RgbPicture picture{width, height, std::vector<unsigned char>(width * height * 3, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const CoursePick pick = PickAt(view, x, y);
            if (pick.part.empty()) continue;
            const double* colour = pick.part == "floor" ? Course().colours[0].rgb : Course().colours[1].rgb;
            for (int ch = 0; ch < 3; ++ch)
                picture.rgb[(y * width + x) * 3 + ch] = static_cast<unsigned char>(Level(pick, colour[ch], light, ambient));
        }
    return picture;
}

// Travels through the drawing's context pointer. The first two fields choose how the fake part map
// behaves, and the counters record how often the fakes were called.
struct FakeLab {
    Drawn mapAnswer = Drawn::Drawn;
    bool tinyParts = false;
    int mapCalls = 0;
    int pickCalls = 0;
};

// Any name other than "side" counts as the first view.
int ViewIndex(const CheckView& view) { return view.name == "side" ? 1 : 0; }

Drawn FakePartMap(void* context, const CheckView& view, PartMap& map, std::string& error) {
    FakeLab& lab = *static_cast<FakeLab*>(context);
    // Counted before the failure branch, so failed calls are included.
    ++lab.mapCalls;
    // The map stays untouched on failure. The error text is the one that the tests expect back in
    // cannotRun.
    if (lab.mapAnswer != Drawn::Drawn) {
        error = "KelmiraLab --part-map failed (status 1): no display";
        return lab.mapAnswer;
    }
    // Code 1 stands for the first name and code 2 for the second, so the order must match CodeAt.
    map = {width, height, std::vector<unsigned char>(width * height, 0), {"floor", "sphere"}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            // Tiny parts: a checkerboard, no 5x5 square of one part anywhere.
            map.codes[y * width + x] = static_cast<unsigned char>(lab.tinyParts ? 1 + (x + y) % 2 : CodeAt(ViewIndex(view), x, y));
    return Drawn::Drawn;
}

Drawn FakePicks(void* context, const CheckView& view, const std::vector<CheckPixel>& pixels,
                std::vector<CoursePick>& picks, std::string&) {
    ++static_cast<FakeLab*>(context)->pickCalls;
    // Picks are appended in the order of the pixels asked for, which is how the caller can pair
    // them up.
    for (const CheckPixel& pixel : pixels) picks.push_back(PickAt(ViewIndex(view), pixel.x, pixel.y));
    return Drawn::Drawn;
}

// The names double as keys of the map of pictures.
const std::vector<CheckView> views = {{"front", "", 1, width, height}, {"side", "", 1, width, height}};

// wrong counts the FAIL lines. It is negative when nothing could be measured: -1 when the check
// cannot run, -2 when the shaders failed.
struct Measured {
    int wrong;
    std::string lines;
    std::string cannotRun;
};

// Draws both views with one light and ambient level, then measures them. The lab is taken by
// value, so its counters are lost to the caller; a test that needs them has to build its own
// CheckDrawing.
Measured Measure(const Direction& drawnLight, double drawnAmbient, int seed = 0, FakeLab lab = {},
                 bool courseAmbient = true) {
    std::map<std::string, RgbPicture> pictures;
    for (const CheckView& view : views) pictures[view.name] = Picture(ViewIndex(view), drawnLight, drawnAmbient);
    CheckDrawing drawing;
    drawing.context = &lab;
    drawing.partMap = FakePartMap;
    drawing.picks = FakePicks;
    Measured measured;
    measured.wrong = MeasureLight(views, pictures, Course(courseAmbient), seed, drawing, measured.lines, measured.cannotRun);
    return measured;
}

// The light that seed 0 asks for, made unit length for drawing.
const Direction asked = Unit(pageLight);

// The pictures hold whole levels, so the fit comes close to the drawn light without meeting it
// exactly: 0.302 for an ambient of 0.3.
TEST(LightMeasureTest, TheLightAskedForPassesWithThePythonsLines) {
    const Measured m = Measure(asked, 0.3);
    EXPECT_EQ(m.wrong, 0);
    EXPECT_EQ(m.lines,
              "  the light's direction: pass (0.2 degrees from the one asked for; at most 1 may be)\n"
              "  its length: pass (1.001; unit length is 1)\n"
              "  the ambient light: pass (0.302; it stays 0.3)\n"
              "  faces turned away from the light: pass (0 of 18 picked pixels on them are darker than the ambient level)\n"
              "  the shading: pass (every picked pixel within 0.7 levels of one light and ambient; at most 3 may be)\n");
    EXPECT_EQ(m.cannotRun, "");
}

TEST(LightMeasureTest, ALightFiveDegreesOffFailsTheDirection) {
    const double c = 0.9961946980917455, s = 0.08715574274765817;  // cos and sin of 5 degrees
    // Turns the light by 5 degrees about y. The y part does not move, so the angle between the two
    // lights is a little smaller, 4.6 degrees.
    const Direction off = {c * asked[0] + s * asked[2], asked[1], -s * asked[0] + c * asked[2]};
    const Measured m = Measure(off, 0.3);
    EXPECT_EQ(m.wrong, 1);
    EXPECT_EQ(m.lines,
              "  the light's direction: FAIL (4.6 degrees from the one asked for; at most 1 may be)\n"
              "  its length: pass (0.999; unit length is 1)\n"
              "  the ambient light: pass (0.302; it stays 0.3)\n"
              "  faces turned away from the light: pass (0 of 18 picked pixels on them are darker than the ambient level)\n"
              "  the shading: pass (every picked pixel within 0.6 levels of one light and ambient; at most 3 may be)\n");
}

// With no ambient light, faces turned away are drawn black, below the level expected of them. The
// shading line is left out and not counted, so wrong is 2.
TEST(LightMeasureTest, NoAmbientDarkensTheFacesTurnedAwayAndSkipsTheShading) {
    const Measured m = Measure(asked, 0.0);
    EXPECT_EQ(m.wrong, 2);
    EXPECT_EQ(m.lines,
              "  the light's direction: pass (0.1 degrees from the one asked for; at most 1 may be)\n"
              "  its length: pass (1.001; unit length is 1)\n"
              "  the ambient light: FAIL (0.000; it stays 0.3)\n"
              "  faces turned away from the light: FAIL (18 of 18 picked pixels on them are darker than the ambient level)\n");
}

TEST(LightMeasureTest, ASeedAsksItsOwnLight) {
    // Seed 3's light, with the course's light (0.4, 0.8, 0.6) kept away from the seeds' list.
    const Measured m = Measure(Unit({0.0, 0.5, 0.25}), 0.3, 3);
    EXPECT_EQ(m.wrong, 0);
    EXPECT_EQ(m.lines,
              "  the light's direction: pass (0.0 degrees from the one asked for; at most 1 may be)\n"
              "  its length: pass (1.000; unit length is 1)\n"
              "  the ambient light: pass (0.301; it stays 0.3)\n"
              "  faces turned away from the light: pass (0 of 12 picked pixels on them are darker than the ambient level)\n"
              "  the shading: pass (every picked pixel within 0.6 levels of one light and ambient; at most 3 may be)\n");
    // The page's light is no answer to seed 3.
    EXPECT_GT(Measure(asked, 0.3, 3).wrong, 0);
}

// When there is nothing to measure, no result lines are produced and the reason goes to cannotRun.
// The last two cases share their text and differ in status alone, which is how a caller tells a
// failed run from failed shaders.
TEST(LightMeasureTest, WhereTheLightCannotBeMeasured) {
    FakeLab tiny;
    tiny.tinyParts = true;
    FakeLab failing;
    failing.mapAnswer = Drawn::CannotRun;
    FakeLab notDrawn;
    notDrawn.mapAnswer = Drawn::ShadersFailed;
    struct {
        const char* what;
        FakeLab lab;
        bool courseAmbient;
        int status;
        const char* cannotRun;
    } const cases[] = {
        {"tiny parts", tiny, true, -1, "too few pixels of the views could be inspected to measure the light"},
        {"no ambient line", {}, false, -1,
         "the course's shader file has no line 'const float ambient = ...;' to measure against"},
        {"the part map cannot run", failing, true, -1, "KelmiraLab --part-map failed (status 1): no display"},
        {"the part map's shaders fail", notDrawn, true, -2, "KelmiraLab --part-map failed (status 1): no display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Measured m = Measure(asked, 0.3, 0, c.lab, c.courseAmbient);
        EXPECT_EQ(m.wrong, c.status);
        EXPECT_EQ(m.cannotRun, c.cannotRun);
        EXPECT_EQ(m.lines, "");
    }
}

// A picture exists for "front" only, so "side" must cost no call. The picks of a view are asked
// for together, giving one call of each kind.
TEST(LightMeasureTest, OneInspectorCallAViewAndNoneForViewsNotDrawn) {
    FakeLab lab;
    std::map<std::string, RgbPicture> pictures = {{"front", Picture(0, asked, 0.3)}};
    // The two null members are not needed for measuring the light; the context and the two fakes
    // are enough.
    CheckDrawing drawing{&lab, nullptr, FakePartMap, FakePicks, nullptr};
    std::string lines, cannotRun;
    MeasureLight(views, pictures, Course(), 0, drawing, lines, cannotRun);
    EXPECT_EQ(lab.mapCalls, 1);
    EXPECT_EQ(lab.pickCalls, 1);
}

// The levels are arbitrary and fit no light well, hence the large worst error. The doubles are
// compared exactly, so merely reordering the sums in the fit can make this fail.
TEST(LightMeasureTest, FitLightGivesThePythonsDigits) {
    const Direction n[6] = {{0.0, 0.0, 1.0}, {0.6, 0.8, 0.0}, {0.0, 0.6, 0.8},
                            {0.8, 0.0, 0.6}, {-0.6, 0.0, 0.8}, {0.0, 1.0, 0.0}};
    const int levels[8] = {120, 200, 90, 160, 60, 230, 140, 100};
    std::vector<ShadingSample> samples;
    for (int i = 0; i < 8; ++i) {
        ShadingSample s;
        s.k = i % 3 ? 1.0 : 0.6;
        s.normals[0] = n[i % 6];
        s.normals[1] = n[(i + 1) % 6];
        s.normals[2] = n[(i + 3) % 6];
        const double even[3] = {0.2, 0.3, 0.5}, odd[3] = {0.5, 0.25, 0.25};
        for (int j = 0; j < 3; ++j) s.weights[j] = i % 2 ? odd[j] : even[j];
        s.level = levels[i];
        samples.push_back(s);
    }
    // The level is not rounded: 255 * 0.6 * (0.3 + 0.7 * 0.1) = 56.61, where 0.1 is the weighted
    // diffuse term.
    EXPECT_EQ(PredictedLevel(samples[0], pageLight, 0.3), 56.61);
    const FittedLight fitted = FitLight(samples, 0.3, pageLight);
    EXPECT_EQ(fitted.light, (Direction{-0.15360715185106508, -0.11586504614095573, 1.6535969974430533}));
    // A negative ambient is reported as fitted, without being cut to 0, and the light is likewise
    // not brought to unit length.
    EXPECT_EQ(fitted.ambient, -0.08219996138059936);
    EXPECT_EQ(fitted.worst, 63.13261806801356);
}

TEST(LightMeasureTest, PickPiecesAsThePythonsPieces) {
    // The floor's normal from its corners, whichever way they run.
    CoursePick floor;
    floor.part = "floor";
    const double objects[3][3] = {{0.5, 0.0, 1.0}, {0.5, 0.0, 2.0}, {1.5, 0.0, 1.0}};
    for (int order = 0; order < 2; ++order) {
        for (int i = 0; i < 3; ++i) {
            // Swapping the last two corners reverses the cross product, yet the same upward normal
            // is expected from both orders.
            const int from = order == 0 ? i : (3 - i) % 3;  // 0 1 2, then 0 2 1
            for (int k = 0; k < 3; ++k) floor.corners[i].object[k] = objects[from][k];
            SetEye(floor.corners[i]);
        }
        const Direction n = FloorEyeNormal(floor);
        EXPECT_EQ(n, (Direction{-0.0, 0.7999999999999996, 0.6000000000000005})) << order;
    }

    CoursePick sphere;
    sphere.part = "sphere";
    // A negative w counts by its size. The raw weights are 0.5 / 2 = 0.25, 0.3 / 4 = 0.075 and 0.2
    // / 1e-9 = 2e8, so after dividing by their sum the third corner takes almost everything.
    const double w[3] = {2.0, -4.0, 0.0};  // a clip w of 0 counts as 1e-9
    for (int i = 0; i < 3; ++i) {
        sphere.corners[i].clip[3] = w[i];
        sphere.corners[i].hasEyeNormal = true;
        sphere.corners[i].eyeNormal[i == 0 ? 2 : i == 1 ? 1 : 0] = 1.0;
    }
    sphere.hasBarycentric = true;
    sphere.barycentric[0] = 0.5;
    sphere.barycentric[1] = 0.3;
    sphere.barycentric[2] = 0.2;
    const unsigned char rgb[3] = {100, 250, 30};  // green at the top is no measure
    const double colour[3] = {0.6, 0.9, 0.5};
    const std::vector<ShadingSample> samples = ShadingSamples(sphere, rgb, colour);
    // Red and blue remain, in that order, each with its own colour factor and the level read from
    // the pixel.
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].k, 0.6);
    EXPECT_EQ(samples[0].level, 100);
    EXPECT_EQ(samples[1].k, 0.5);
    EXPECT_EQ(samples[1].level, 30);
    EXPECT_EQ(samples[1].weights[0], 1.24999999796875e-09);
    EXPECT_EQ(samples[1].weights[1], 3.74999999390625e-10);
    EXPECT_EQ(samples[1].weights[2], 0.9999999983750001);
    // Near an edge of the triangle: none.
    sphere.barycentric[1] = 0.46;
    // The weights still add up to 1, but 0.04 puts the point too close to an edge.
    sphere.barycentric[2] = 0.04;
    EXPECT_TRUE(ShadingSamples(sphere, rgb, colour).empty());
    sphere.hasBarycentric = false;
    EXPECT_TRUE(ShadingSamples(sphere, rgb, colour).empty());
}

}  // namespace
