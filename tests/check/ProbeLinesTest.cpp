// The expected lines and digits are the course's Python (probes.py and the
// checker's probe of the worst pixel) on the same shader text and picks,
// printed by the interpreter.
#include "ProbeLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tests name lines of this text counted from 1: 6 is "diffuse *= 1.0", 7 the vertex shader's
// theColor, 16 the geometry shader's second theColor. Adding or removing a line above them shifts
// the expected numbers.
const char* const shader =
    "#beginglsl vertexshader vertexShader_PosColorOnly2\n"
    "const vec3 lightDir = normalize(vec3(0.4, 0.8, 0.6));\n"
    "const float ambient = 0.3;\n"
    "void main() {\n"
    "    float diffuse = max(dot(n, lightDir), 0.0);\n"
    "    diffuse *= 1.0;\n"
    "    theColor = vertColor * (ambient + (1.0 - ambient) * diffuse);\n"
    "    if (diffuse == 0.0) {}\n"
    "}\n"
    "#endglsl\n"
    "#beginglsl fragmentshader fragmentShader_simple\n"
    "    diffuse = 2.0;\n"
    "#endglsl\n"
    "#beginglsl geometryshader geomShaderNormals\n"
    "    const vec3 theColor = x;\n"
    "        theColor = normalColor;\n"
    "#endglsl\n";

// The colour matches the sphere array in ExpectedValuesHaveThePythonsDigits, and the 0.3 passed
// there matches the ambient in the shader text.
CourseData Course() { return {"", {{"sphere", {0.6, 0.4, 1.0}}}, shader}; }

// One triangle whose corners differ in normal, eye position and clip w, so that a mix-up of
// corners or a missed division by w changes the expected digits. The weights sum to 1.
CoursePick SpherePick() {
    CoursePick pick;
    pick.part = "sphere";
    pick.hasBarycentric = true;
    const double b[3] = {0.2, 0.3, 0.5};
    const double normals[3][3] = {{0.0, 0.6, 0.8}, {0.8, 0.0, 0.6}, {0.0, 1.0, 0.0}};
    const double eyes[3][3] = {{0.0, 0.0, -5.0}, {1.0, 0.0, -5.5}, {0.0, 1.0, -5.25}};
    const double w[3] = {4.0, 5.0, 6.0};
    for (int i = 0; i < 3; ++i) {
        pick.barycentric[i] = b[i];
        PickCorner& c = pick.corners[i];
        c.hasEyeNormal = true;
        for (int k = 0; k < 3; ++k) {
            c.eyeNormal[k] = normals[i][k];
            c.eye[k] = eyes[i][k];
        }
        c.clip[3] = w[i];
    }
    return pick;
}

// Num, Vec, Word and Flag each set the kind together with the one field that goes with it; the
// other fields keep their defaults.
ProbeShown Num(double v) {
    ProbeShown s;
    s.kind = ProbeShown::Kind::Number;
    s.number = v;
    return s;
}
ProbeShown Vec(std::vector<ProbeShown> items) {
    ProbeShown s;
    s.kind = ProbeShown::Kind::List;
    s.items = std::move(items);
    return s;
}
ProbeShown Word(const char* word) {
    ProbeShown s;
    s.kind = ProbeShown::Kind::Word;
    s.word = word;
    return s;
}
ProbeShown Flag(bool flag) {
    ProbeShown s;
    s.kind = ProbeShown::Kind::Bool;
    s.flag = flag;
    return s;
}

// The answer that Probe hands back. A non-null fails makes the call itself fail, while an error
// inside probe is a call that worked but found no value.
struct FakeProbe {
    CourseProbe probe;
    const char* fails = nullptr;
    int line = 0;
};

// Stands in for the real drawing: view and pixel are ignored and the pick is the same each time.
// On failure only error is filled, and pick and probe stay as the caller passed them.
Drawn Probe(void* context, const CheckView&, CheckPixel, int line, CoursePick& pick, CourseProbe& probe,
            std::string& error) {
    FakeProbe& fake = *static_cast<FakeProbe*>(context);
    fake.line = line;
    if (fake.fails) {
        error = fake.fails;
        return Drawn::CannotRun;
    }
    pick = SpherePick();
    probe = fake.probe;
    return Drawn::Drawn;
}

// fake is a copy that lives until the return, which is long enough for the pointer in context.
// text replaces only the shader being searched; Course() keeps its own.
std::string Worst(const std::string& number, int seed, FakeProbe fake, const std::string& text = shader) {
    CheckDrawing drawing;
    drawing.context = &fake;
    drawing.probe = Probe;
    std::string lines;
    ProbeWorst(number, CheckView{"front", "", 1, 400, 300}, {212, 140}, text, seed, Course(), drawing, lines);
    return lines;
}

TEST(ProbeLinesTest, TheExercisesLineIsTheLastAssignmentInItsBlock) {
    struct {
        const char* number;
        int line;
        const char* variable;
    } const cases[] = {{"01", 6, "diffuse"}, {"02", 7, "theColor"}, {"06", 16, "theColor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::optional<ExerciseLine> found = FindExerciseLine(shader, c.number);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->line, c.line);
        EXPECT_EQ(found->variable, c.variable);
    }
    EXPECT_FALSE(FindExerciseLine(shader, "03"));
    EXPECT_FALSE(FindExerciseLine("nothing\n", "01"));
    // Comparisons, other names and lines outside the block are no assignment.
    EXPECT_FALSE(FindExerciseLine("#beginglsl vertexshader vertexShader_PosColorOnly2\n"
                                  "  if (diffuse == 1.0) diffuse2 = 1.0;\n  float diffuse;\n#endglsl\n  diffuse = 1.0;\n",
                                  "01"));
    // Python's line breaks count lines as its checker counts them.
    const std::optional<ExerciseLine> crlf = FindExerciseLine(
        "#beginglsl vertexshader vertexShader_PosColorOnly2\r\n\r\n  diffuse -= 1.0;\r\n#endglsl\r\n", "01");
    ASSERT_TRUE(crlf);
    EXPECT_EQ(crlf->line, 3);
}

TEST(ProbeLinesTest, WorstPixelLinesAsThePythonsLines) {
    FakeProbe zero;
    zero.probe.variable = "diffuse";
    zero.probe.value = Num(0.0);
    FakeProbe quarter;
    quarter.probe.variable = "diffuse";
    quarter.probe.value = Num(0.25);
    FakeProbe colour;
    colour.probe.variable = "theColor";
    colour.probe.value = Vec({Num(0.5), Num(0.25), Num(1.0)});
    // No value of its own, only what was emitted: three equal colours, which are shown as one.
    FakeProbe flat;
    flat.probe.variable = "theColor";
    const ProbeShown emitted = Vec({Num(0.1), Num(0.2), Num(0.3)});
    flat.probe.emitted = {emitted, emitted, emitted};
    // The emitted colours differ in the last component, 0.3 against 0.4, so no single colour can
    // be named.
    FakeProbe mixed;
    mixed.probe.variable = "theColor";
    mixed.probe.emitted = {emitted, Vec({Num(0.1), Num(0.2), Num(0.4)})};
    FakeProbe error;
    error.probe.error = "the line is not in the block drawn there";
    FakeProbe fails;
    fails.fails = "KelmiraLab --probe failed (status 2): no";
    const std::string where = "    at the worst pixel, 212,140, line ";
    // The seed selects the light or colour asked for, and so the second value of a line. Seed 3
    // gives 0.70 for diffuse, the rounded form of the 0.7001... checked in
    // ExpectedValuesHaveThePythonsDigits; seed 2 gives the flat colour checked there too.
    struct {
        const char* number;
        int seed;
        FakeProbe fake;
        std::string line;
    } const cases[] = {
        {"01", 0, zero, where + "6 of your Kelmira.glsl: diffuse 0.00 here, 0.32 with the light asked for\n"},
        {"01", 3, quarter, where + "6 of your Kelmira.glsl: diffuse 0.25 here, 0.70 with the light asked for\n"},
        {"02", 3, colour,
         where + "7 of your Kelmira.glsl: theColor 0.50, 0.25, 1.00 here, 0.79, 0.70, 0.62 with the colour asked for\n"},
        {"06", 2, flat,
         where + "16 of your Kelmira.glsl: theColor 0.10, 0.20, 0.30 here, 0.49, 0.32, 0.81 flat-shaded with the light "
                 "asked for\n"},
        {"06", 0, mixed,
         where + "16 of your Kelmira.glsl: theColor is not known here (it comes from a vertex the line did not run for)\n"},
        {"01", 0, error,
         where + "6 of your Kelmira.glsl: diffuse has no value to show there: the line is not in the block drawn there\n"},
        {"02", 0, fails,
         "    (the value of line 7 at the worst pixel cannot be shown: KelmiraLab --probe failed (status 2): no)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " seed " + std::to_string(c.seed));
        EXPECT_EQ(Worst(c.number, c.seed, c.fake), c.line);
    }
    // No line to probe: nothing said, nothing asked of the drawing.
    FakeProbe untouched = zero;
    EXPECT_EQ(Worst("01", 0, untouched, "nothing\n"), "");
    EXPECT_EQ(Worst("03", 0, untouched), "");
}

// The results are compared with ==, so the order of the floating-point operations counts as well
// as the formula. The corner weights are the barycentrics divided by clip w and scaled to sum 1:
// 0.05, 0.06 and 0.0833 become about 0.259, 0.310 and 0.431.
TEST(ProbeLinesTest, ExpectedValuesHaveThePythonsDigits) {
    const CoursePick pick = SpherePick();
    Direction normals[3];
    for (int i = 0; i < 3; ++i)
        normals[i] = {pick.corners[i].eyeNormal[0], pick.corners[i].eyeNormal[1], pick.corners[i].eyeNormal[2]};
    const Direction seed3 = {0.0, 0.5, 0.25};
    const double length3 = std::sqrt(0.0 + 0.5 * 0.5 + 0.25 * 0.25);
    // The light is about (0, 0.894, 0.447), and its dot products with the three normals are 0.894,
    // 0.268 and 0.894. Weighted, they give 0.259 * 0.894 + 0.310 * 0.268 + 0.431 * 0.894 = 0.700.
    const std::optional<ProbeShown> diffuse =
        ExpectedDiffuse(pick, normals, {seed3[0] / length3, seed3[1] / length3, seed3[2] / length3});
    ASSERT_TRUE(diffuse);
    EXPECT_EQ(diffuse->number, 0.7001205943344169);

    // The pairs take the normal's y, z and x in turn, and each is mapped from [-1, 1] to [0, 1].
    // For the first, y is 0.259 * 0.6 + 0.431 * 1 = 0.586, and half of that plus 0.5 is 0.793.
    const std::optional<ProbeShown> colour = ExpectedColour(pick, normals, {{{1, 1}, {2, 1}, {0, 1}}});
    ASSERT_TRUE(colour);
    ASSERT_EQ(colour->items.size(), 3u);
    EXPECT_EQ(colour->items[0].number, 0.7931034482758621);
    EXPECT_EQ(colour->items[1].number, 0.6965517241379311);
    EXPECT_EQ(colour->items[2].number, 0.6241379310344828);

    const double length2 = std::sqrt(0.5 * 0.5 + 0.5 * 0.5 + 0.25 * 0.25);
    const double sphere[3] = {0.6, 0.4, 1.0};
    // The face normal comes from the eye positions, not the corner normals: the edges (1, 0, -0.5)
    // and (0, 1, -0.25) have the cross product (0.5, 0.25, 1). Its unit vector dotted with the
    // light is 0.727, and 0.3 + 0.7 * 0.727 = 0.809 scales the sphere's colour.
    const std::optional<ProbeShown> flat =
        ExpectedFlatColour(pick, sphere, {0.5 / length2, 0.5 / length2, 0.25 / length2}, 0.3);
    ASSERT_TRUE(flat);
    ASSERT_EQ(flat->items.size(), 3u);
    EXPECT_EQ(flat->items[0].number, 0.4855050463303894);
    EXPECT_EQ(flat->items[1].number, 0.32367003088692625);
    EXPECT_EQ(flat->items[2].number, 0.8091750772173156);

    CoursePick noWeights = pick;
    noWeights.hasBarycentric = false;
    EXPECT_FALSE(ExpectedDiffuse(noWeights, normals, seed3));
    // With all three corners at one point the cross product is zero, so there is no face normal
    // and no value.
    CoursePick collapsed = pick;
    for (PickCorner& c : collapsed.corners)
        for (double& e : c.eye) e = 1.0;
    EXPECT_FALSE(ExpectedFlatColour(collapsed, sphere, seed3, 0.3));
}

// Inner lists get brackets and the outermost none. Rounding works on the stored double: 2.675 is
// held slightly below that and gives 2.67, and -0.004 keeps its sign as -0.00.
TEST(ProbeLinesTest, ValuesWrittenAsThePythonWritesThem) {
    struct {
        ProbeShown value;
        const char* text;
    } const cases[] = {
        {Vec({Vec({Num(1.0), Num(0.0)}), Vec({Num(0.0), Num(1.0)})}), "(1.00, 0.00), (0.00, 1.00)"},
        {Flag(true), "true"},
        {Word("NaN"), "NaN"},
        {Vec({Num(1), Word("inf"), Flag(false)}), "1.00, inf, false"},
        {Num(-0.004), "-0.00"},
        {Num(2.675), "2.67"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProbeValueText(c.value), c.text);
}

}  // namespace
