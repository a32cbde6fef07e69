// What each panel prints, worked out without a window from small fixtures:
// the meshes table's every column against LabStats' numbers for a mesh whose
// numbers all differ (so a number in another's column fails), the frame
// time's line, the matrices row by row for matrices that are not symmetric,
// the controls' words for each condition of the animation, the draw table's
// rows and the chosen draw's lines, the rows shown around the chosen draw,
// the pick's lines and the shader file's lines. What the draws column counts
// in a real frame is LabNumbersGlTest's, through these rows.
#include "PanelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.141592653589793;

// A cell's number; NaN when the cell holds anything else.
double Number(const char* cell) {
    char* end = nullptr;
    const double v = std::strtod(cell, &end);
    return end != cell && *end == '\0' ? v : std::nan("");
}

// ---- the meshes table ----

// Built once: vertices, triangles, draws and bytes all differ.
MeshSize BuiltSize() { return {81, 128}; }
const GlGeomCounts& BuiltCounts() {
    static const GlGeomCounts counts{40, 3, 1548, 0.25};
    return counts;
}
int builtDraws = 16;
const SceneMesh builtMesh = {"built", nullptr, nullptr, nullptr, nullptr, nullptr, BuiltSize, BuiltCounts, &builtDraws};

// Never uploaded yet.
MeshSize UnbuiltSize() { return {25, 32}; }
const GlGeomCounts& UnbuiltCounts() {
    static const GlGeomCounts counts{};
    return counts;
}
int unbuiltDraws = 0;
const SceneMesh unbuiltMesh = {"unbuilt", nullptr,     nullptr,       nullptr,      nullptr,
                               nullptr,   UnbuiltSize, UnbuiltCounts, &unbuiltDraws};

// The column whose head reads `head`; -1 when none does.
int ColumnHeaded(const char* head) {
    for (int c = 0; c < meshColumnCount; ++c) {
        if (std::strcmp(meshTableHeads[1 + c], head) == 0) {
            return c;
        }
    }
    return -1;
}

struct StatColumn {
    const char* head;
    double (*stat)(const MeshStats&);
};

const StatColumn statColumns[] = {
    {"vertices", [](const MeshStats& s) { return static_cast<double>(s.vertices); }},
    {"triangles", [](const MeshStats& s) { return static_cast<double>(s.triangles); }},
    {"draws", [](const MeshStats& s) { return static_cast<double>(s.drawsPerFrame); }},
    {"rebuild bytes", [](const MeshStats& s) { return static_cast<double>(s.rebuiltBytes); }},
    {"rebuild ms", [](const MeshStats& s) { return s.rebuildMs; }},
};

TEST(MeshTableRow, EachColumnHoldsTheNumberItsHeadNames) {
    ASSERT_EQ(sizeof statColumns / sizeof statColumns[0], static_cast<std::size_t>(meshColumnCount));
    EXPECT_STREQ(meshTableHeads[0], "mesh");
    const MeshStats stats = GetMeshStats(builtMesh);
    // The fixture shows a number in a wrong column only while no two are equal.
    for (const StatColumn& a : statColumns) {
        for (const StatColumn& b : statColumns) {
            if (&a != &b) {
                ASSERT_NE(a.stat(stats), b.stat(stats)) << a.head << " and " << b.head;
            }
        }
    }
    const MeshRow row = MeshTableRow(builtMesh);
    EXPECT_STREQ(row.mesh, "built");
    for (const StatColumn& column : statColumns) {
        const int c = ColumnHeaded(column.head);
        ASSERT_GE(c, 0) << "no column headed " << column.head;
        EXPECT_EQ(Number(row.cells[c]), column.stat(stats)) << column.head << ": \"" << row.cells[c] << "\"";
    }
}

TEST(MeshTableRow, BeforeTheFirstUploadShowsNoBytesAndNoTime) {
    const MeshRow row = MeshTableRow(unbuiltMesh);
    EXPECT_EQ(Number(row.cells[ColumnHeaded("vertices")]), 25);
    EXPECT_EQ(Number(row.cells[ColumnHeaded("triangles")]), 32);
    EXPECT_EQ(Number(row.cells[ColumnHeaded("draws")]), 0);
    EXPECT_EQ(Number(row.cells[ColumnHeaded("rebuild bytes")]), 0);
    const std::string time = row.cells[ColumnHeaded("rebuild ms")];
    EXPECT_EQ(time.substr(time.find_first_not_of(' ')), "-") << "\"" << time << "\"";
}

// ---- the frame time ----

TEST(FrameTimeText, ShowsTheNewestAndTheLongestIntervalOfTheSpan) {
    FrameTimes times;
    // Intervals 100, 20 and 30 ms: a span of 0.06 s holds the newest two.
    for (const double start : {0.0, 0.1, 0.12, 0.15}) {
        times.NoteFrameStart(start);
    }
    const FrameTimeLine all = FrameTimeText(times, 5.0);
    EXPECT_EQ(all.count, 3);
    EXPECT_STREQ(all.text, "frame time, last 5 s: now 30.00 ms, longest 100.00 ms");
    const FrameTimeLine recent = FrameTimeText(times, 0.06);
    EXPECT_EQ(recent.count, 2);
    EXPECT_STREQ(recent.text, "frame time, last 0 s: now 30.00 ms, longest 30.00 ms");
}

// ---- the matrices panel ----

// Element (r, c) is 10 r + c + 1: a table read column by column shows 2 where 11 is.
MatR4 Numbered() {
    MatR4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m(r, c) = 10 * r + c + 1;
        }
    }
    return m;
}

MatR4 Translation(double x, double y, double z) {
    MatR4 m;
    m.SetIdentity();
    m.PostTranslate(x, y, z);
    return m;
}

const ScenePart matrixParts[] = {
    {"first", nullptr, {1.0f, 2.0f, 3.0f}, nullptr, SceneGroup::Ground, everyPass},
    {"second", nullptr, {-4.0f, 5.5f, 6.0f}, nullptr, SceneGroup::Figure, plainPass},
};

// Each part's modelview moves it by its colour, so each table is its part's.
LabMatrixSources MatrixFixture() {
    return {Numbered(), Translation(5, 6, 7), {matrixParts, 2}, [](const ScenePart& part) {
                return Translation(part.color.r, part.color.g, part.color.b);
            }};
}

TEST(MatricesPanelTable, ShowsEachMatrixRowByRowUnderItsTitle) {
    const LabMatrixSources from = MatrixFixture();
    ASSERT_EQ(LabMatrixCount(from), 4);
    const MatrixTable projection = MatricesPanelTable(from, 0);
    EXPECT_STREQ(projection.title, "projection");
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(Number(projection.cells[r][c]), 10 * r + c + 1) << "row " << r << ", column " << c;
        }
    }
    EXPECT_STREQ(projection.cells[0][1], "   2.000") << "as \"%8.3f\"";

    // A translation in the last column, rows 0 to 2, of each table.
    struct Case {
        int index;
        const char* title;
        double x, y, z;
    };
    const Case cases[] = {{1, "view", 5, 6, 7}, {2, "modelview: first", 1, 2, 3}, {3, "modelview: second", -4, 5.5, 6}};
    for (const Case& c : cases) {
        const MatrixTable table = MatricesPanelTable(from, c.index);
        EXPECT_STREQ(table.title, c.title);
        const double column[4] = {c.x, c.y, c.z, 1};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(Number(table.cells[r][3]), column[r]) << c.title << ", row " << r;
            EXPECT_EQ(Number(table.cells[3][r]), r == 3 ? 1 : 0) << c.title << ", column " << r << " of the last row";
        }
    }
}

// ---- the controls panel ----

ControlsState State(bool running, bool singleStep) {
    return {7, 2, false, true, running, singleStep, 0.02, 0.25, pi / 2, -pi / 8};
}

TEST(ControlsPanelText, NamesTheAnimationsConditionAndOffersPauseOnlyWhileItRuns) {
    struct Case {
        bool running;
        bool singleStep;
        const char* animation;
        bool offersPause;
    };
    const Case cases[] = {
        {true, false, "animation: running", true},
        {false, false, "animation: paused", false},
        {false, true, "animation: single step, stopped", false},
        {true, true, "animation: single step, one step pending", false},  // a step to come does not run
    };
    for (const Case& c : cases) {
        const ControlsText text = ControlsPanelText(State(c.running, c.singleStep));
        EXPECT_STREQ(text.animation, c.animation);
        EXPECT_EQ(text.offersPause, c.offersPause) << c.animation;
    }
    EXPECT_STREQ(pauseLabel, "pause (r)");
}

TEST(ControlsPanelText, ShowsTheStatesValuesEachInItsPlace) {
    const ControlsText text = ControlsPanelText(State(true, false));
    EXPECT_EQ(text.resolution, 7);
    EXPECT_EQ(text.mode, 2);
    EXPECT_STREQ(normalModeNames[text.mode], "normals under the scene");
    EXPECT_FALSE(text.culling);
    EXPECT_TRUE(text.wireframe);
    EXPECT_STREQ(text.step, "step 0.02");
    EXPECT_FLOAT_EQ(text.phaseFraction, 0.25f);
    EXPECT_STREQ(text.phase, "phase 0.2500");
    EXPECT_FLOAT_EQ(text.azimuthDegrees, 90.0f);
    EXPECT_STREQ(text.azimuth, "90.00 deg");
    EXPECT_FLOAT_EQ(text.elevationDegrees, -22.5f);
    EXPECT_STREQ(text.elevation, "-22.50 deg");
    EXPECT_FLOAT_EQ(text.elevationLimitDegrees, static_cast<float>(elevationLimit * 180 / pi));
}

// ---- the frame inspector's panel ----

const ScenePart drawParts[] = {
    {"floor", nullptr, {1.0f, 0.4f, 0.4f}, nullptr, SceneGroup::Ground, everyPass},
    {"surface", nullptr, {1.0f, 0.8f, 0.4f}, nullptr, SceneGroup::Ground, everyPass},
};
const SceneTable<ScenePart> drawTable{drawParts, 2};

DrawRecord Draw(int part, int passNumber, GLenum mode, GLsizei count) {
    DrawRecord r{};
    r.part = part;
    r.passNumber = passNumber;
    r.pass = plainPass;
    r.drawEdges = -1;
    r.culling = true;
    r.mode = mode;
    r.count = count;
    r.type = GL_UNSIGNED_INT;
    return r;
}

// A floor strip and a surface strip in pass 1; in pass 2 a floor strip of
// normals only and one with the edges, culling off; a draw of a part the
// table does not have, in wireframe.
DrawList DrawFixture() {
    DrawList list{};
    list.draws = {Draw(0, 1, GL_TRIANGLE_STRIP, 10), Draw(1, 1, GL_TRIANGLE_STRIP, 9),
                  Draw(0, 2, GL_TRIANGLE_STRIP, 10), Draw(0, 2, GL_TRIANGLE_STRIP, 10), Draw(7, 1, GL_TRIANGLES, 36)};
    for (const int k : {2, 3}) {
        list.draws[static_cast<std::size_t>(k)].pass = normalsPass;
        list.draws[static_cast<std::size_t>(k)].drawEdges = k == 3 ? 1 : 0;
        list.draws[static_cast<std::size_t>(k)].culling = k != 3;
    }
    list.draws[4].wireframe = true;
    return list;
}

TEST(DrawTableRow, ShowsEachDrawsPartProgramPrimitiveIndicesAndPass) {
    EXPECT_STREQ(drawTableHeads[4], "count");
    struct Case {
        int k;
        const char* part;
        const char* program;
        const char* primitive;
        const char* count;  // indices, not triangles (a strip of 10 makes 8)
        const char* pass;
    };
    const Case cases[] = {
        {1, "floor", "plain", "GL_TRIANGLE_STRIP", "10", "1"},
        {2, "surface", "plain", "GL_TRIANGLE_STRIP", "9", "1"},
        {3, "floor", "normals", "GL_TRIANGLE_STRIP", "10", "2"},
        {5, "(no part)", "plain", "GL_TRIANGLES", "36", "1"},
    };
    const DrawList list = DrawFixture();
    for (const Case& c : cases) {
        const DrawRow row = DrawTableRow(list, c.k, drawTable);
        EXPECT_EQ(row.draw, c.k);
        EXPECT_EQ(std::string(row.number), std::to_string(c.k));
        EXPECT_STREQ(row.part, c.part) << "draw " << c.k;
        EXPECT_STREQ(row.program, c.program) << "draw " << c.k;
        EXPECT_STREQ(row.primitive, c.primitive) << "draw " << c.k;
        EXPECT_STREQ(row.count, c.count) << "draw " << c.k;
        EXPECT_STREQ(row.pass, c.pass) << "draw " << c.k;
    }
}

TEST(ChosenDrawLines, SayWhatTheChosenDrawDrewAndHow) {
    struct Case {
        int k;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {0, "draw 0: the clear alone", " "},
        {6, "draw 0: the clear alone", " "},  // past the last draw
        {-1, "draw 0: the clear alone", " "},
        {1, "draw 1: floor, plain program, pass 1, GL_TRIANGLE_STRIP",
         "  10 indices, 8 triangles, culling on, GL_FILL"},
        {2, "draw 2: surface, plain program, pass 1, GL_TRIANGLE_STRIP",
         "  9 indices, 7 triangles, culling on, GL_FILL"},
        {3, "draw 3: floor, normals program, pass 2, GL_TRIANGLE_STRIP",
         "  10 indices, 8 triangles, culling on, GL_FILL, normals only"},
        {4, "draw 4: floor, normals program, pass 2, GL_TRIANGLE_STRIP",
         "  10 indices, 8 triangles, culling off, GL_FILL"},
        {5, "draw 5: (no part), plain program, pass 1, GL_TRIANGLES",
         "  36 indices, 12 triangles, culling on, GL_LINE"},
    };
    const DrawList list = DrawFixture();
    for (const Case& c : cases) {
        const DrawLines lines = ChosenDrawLines(list, c.k, drawTable);
        EXPECT_STREQ(lines.lines[0], c.first) << "draw " << c.k;
        EXPECT_STREQ(lines.lines[1], c.second) << "draw " << c.k;
    }
}

TEST(DrawStepLine, NamesDrawZeroTheClearAndCountsTheDraws) {
    EXPECT_STREQ(DrawStepLine(0, 11).sliderFormat, "the clear alone");
    EXPECT_STREQ(DrawStepLine(3, 11).sliderFormat, "up to draw %d");
    EXPECT_STREQ(DrawStepLine(3, 11).drawCount, "of 11 draws");
    EXPECT_STREQ(DrawStepLine(0, 0).drawCount, "of 0 draws");
}

TEST(FirstDrawRow, ShowsTheChosenDrawAmongRowsThatStayInTheList) {
    struct Case {
        int chosen;
        int count;
        int rows;
        int first;
    };
    const Case cases[] = {
        {0, 11, 5, 0},   // the clear: the list's head
        {1, 11, 5, 0},   //
        {3, 11, 5, 0},   // the middle row, while the head is in view
        {4, 11, 5, 1},   //
        {6, 11, 5, 3},   // draw 6 in the middle: rows 3 to 7 are draws 4 to 8
        {10, 11, 5, 6},  // near the end the rows stop at the last draw
        {11, 11, 5, 6},  //
        {2, 3, 5, 0},    // fewer draws than rows
        {0, 0, 5, 0},    // none at all
        {2, 4, 4, 0},    // an even number of rows
        {3, 4, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstDrawRow(c.chosen, c.count, c.rows), c.first)
            << "draw " << c.chosen << " of " << c.count << ", " << c.rows << " rows";
    }
    for (int count = 0; count <= 12; ++count) {
        for (int chosen = 1; chosen <= count; ++chosen) {
            const int first = FirstDrawRow(chosen, count, drawTableRows);
            EXPECT_LE(first, chosen - 1) << "draw " << chosen << " of " << count;
            EXPECT_LT(chosen - 1, first + drawTableRows) << "draw " << chosen << " of " << count;
            EXPECT_GE(first, 0);
            EXPECT_LE(first + drawTableRows, std::max(count, drawTableRows)) << "a row past the last draw";
        }
    }
}

PickResult TrianglePickFixture(double windowArea2) {
    PickResult p{};
    p.pixelX = 483;
    p.pixelY = 207;
    p.draw = 2;
    p.part = 1;
    p.primitive = 6;
    p.triangle = 14;
    p.indices[0] = 4;
    p.indices[1] = 9;
    p.indices[2] = 5;
    p.vertices[0] = {{1, -0.0, 2.5}, {0.5, 0.25, -21, 1}, {1, 2, 3, 4}, {0.25, 0.5, 0.75}, {400, 300, 0.875}};
    p.weights = {true, {0.25, 0.5, 0.25}, 0.5};
    p.depthBits = 24;
    p.bufferDepth = 0.5 + 3 * std::ldexp(1.0, -24);  // three steps off
    p.depthTolerance = 4 * std::ldexp(1.0, -24);
    p.windowArea2 = windowArea2;
    return p;
}

TEST(PickPanelLines, ShowThePickedTriangleAtEveryStage) {
    const PickLines text = PickPanelLines(TrianglePickFixture(4.5), drawTable);
    ASSERT_EQ(text.count, maxPickLines);
    EXPECT_STREQ(text.lines[0], "pixel (483, 207), GL's window coordinates (origin bottom-left)");
    EXPECT_EQ(text.highlighted, 1);
    EXPECT_STREQ(text.lines[1], "surface, triangle 14 (draw 2, gl_PrimitiveID 6)");
    EXPECT_STREQ(text.lines[2], "window area 2.25, counter-clockwise: a front face");
    // Corner 0 at its five stages, "-0" shown as 0; then corner 1 starts.
    EXPECT_STREQ(text.lines[4], "  v4         1.0000    0.0000    2.5000");
    EXPECT_STREQ(text.lines[5], "  eye        0.5000    0.2500  -21.0000    1.0000");
    EXPECT_STREQ(text.lines[6], "  clip       1.0000    2.0000    3.0000    4.0000");
    EXPECT_STREQ(text.lines[7], "  ndc        0.2500    0.5000    0.7500");
    EXPECT_STREQ(text.lines[8], "  window   400.0000  300.0000    0.8750");
    EXPECT_EQ(std::string(text.lines[9]).substr(0, 5), "  v9 ");
    EXPECT_EQ(std::string(text.lines[14]).substr(0, 5), "  v5 ");
    EXPECT_STREQ(text.lines[19], "barycentric at the centre: 0.2500 0.5000 0.2500 (inside)");
    EXPECT_EQ(std::string(text.lines[21]), "  3.0 steps apart; the GPU's floats allow up to 4");

    struct Facing {
        double area2;
        const char* line;
    };
    for (const Facing& f :
         {Facing{-3, "window area -1.50, clockwise: a back face"}, Facing{0, "window area 0.00, edge-on"}}) {
        EXPECT_STREQ(PickPanelLines(TrianglePickFixture(f.area2), drawTable).lines[2], f.line);
    }
}

TEST(PickPanelLines, OfTheBackgroundAreItsPixelAndDepthAlone) {
    const PickLines text = PickPanelLines(BackgroundPick(10, 20, 1.0, 24), drawTable);
    ASSERT_EQ(text.count, 2);
    EXPECT_EQ(text.highlighted, -1);
    EXPECT_STREQ(text.lines[0], "pixel (10, 20), GL's window coordinates (origin bottom-left)");
    EXPECT_STREQ(text.lines[1], "the background: no triangle; depth buffer 1.000000000");
}

// ---- the probe's lines ----

ProbeValue Value(std::initializer_list<double> components, bool ran = true) {
    ProbeValue v;
    std::copy(components.begin(), components.end(), v.components);
    v.ran = ran;
    return v;
}

ProbeResult Probed(ProbeStage stage, const char* typeName, const char* variable) {
    ProbeResult p;
    p.line = 34;
    p.block = "vertexShader_PosColorOnly2";
    p.stage = stage;
    p.variable = variable;
    EXPECT_TRUE(ProbeTypeOf(typeName, p.type)) << typeName;
    return p;
}

// What the panel shows for each kind of probe, line by line: the value of
// each corner, emitted vertex and the pixel, numbers that are not finite as
// the document names them, a matrix a line a column, the line that did not
// run for a vertex, and a reason alone.
TEST(ProbePanelLines, ShowEachValueOfTheProbeUnderItsLabel) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;

    ProbeResult vertex = Probed(ProbeStage::vertex, "vec4", "gl_Position");
    vertex.hasCorners = true;
    vertex.corners[0] = Value({0, 31.3628502, -14.9596176, -2.5});
    vertex.corners[1] = Value({-0.0, 41.8338089, 51.900032, -5});
    vertex.corners[2] = Value({6.25, nan, inf, -inf});
    vertex.hasValue = true;
    vertex.value = Value({1, 2, 3, 4});

    ProbeResult matrix = Probed(ProbeStage::fragment, "mat2", "m");
    matrix.hasValue = true;
    matrix.value = Value({1, 2, 0, 0, 3, 4});  // a column in 4 words

    ProbeResult flags = Probed(ProbeStage::fragment, "bvec2", "b");
    flags.hasValue = true;
    flags.value = Value({1, 0});
    ProbeResult count = Probed(ProbeStage::fragment, "int", "i");
    count.hasValue = true;
    count.value = Value({-7});

    ProbeResult geometry = Probed(ProbeStage::geometry, "float", "t");
    geometry.block = "geomShaderNormals";
    geometry.emitted = {Value({0}, false), Value({0.5})};
    geometry.hasValue = true;
    geometry.value = Value({0}, false);

    ProbeResult failed;
    failed.line = 35;
    failed.error = "line 35 is a comment: probe a line that assigns or declares a variable";

    struct Case {
        const char* name;
        ProbeResult probe;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"vertex",
         vertex,
         {"line 34, vertexShader_PosColorOnly2 (vertex): gl_Position, vec4",
          "  corner 0      0.0000   31.3629  -14.9596   -2.5000",
          "  corner 1      0.0000   41.8338   51.9000   -5.0000",
          "  corner 2      6.2500       NaN       inf      -inf",
          "  pixel         1.0000    2.0000    3.0000    4.0000"}},
        {"matrix",
         matrix,
         {"line 34, vertexShader_PosColorOnly2 (fragment): m, mat2", "  pixel      [0]    1.0000    2.0000",
          "             [1]    3.0000    4.0000"}},
        {"bool", flags, {"line 34, vertexShader_PosColorOnly2 (fragment): b, bvec2", "  pixel           true     false"}},
        {"int", count, {"line 34, vertexShader_PosColorOnly2 (fragment): i, int", "  pixel             -7"}},
        {"geometry",
         geometry,
         {"line 34, geomShaderNormals (geometry): t, float", "  pixel      (the line did not run for it)",
          "  emitted 0  (the line did not run for it)", "  emitted 1     0.5000"}},
        {"reason", failed, {"line 35 is a comment: probe a line that assigns or declares a variable"}},
    };
    for (const Case& c : cases) {
        const ProbeLines text = ProbePanelLines(c.probe);
        EXPECT_EQ(text.failed, !c.probe.error.empty()) << c.name;
        ASSERT_EQ(text.count, static_cast<int>(c.lines.size())) << c.name;
        for (int i = 0; i < text.count; ++i) {
            EXPECT_EQ(text.lines[i], c.lines[static_cast<std::size_t>(i)]) << c.name << ", line " << i;
        }
    }
}

// A geometry shader may emit more vertices than the panel has lines for:
// the last line counts those left out, and every line shown is whole.
TEST(ProbePanelLines, CountTheEmittedVerticesLeftOut) {
    ProbeResult p = Probed(ProbeStage::geometry, "mat4", "m");
    p.hasValue = true;
    p.emitted.assign(40, Value({1, 2, 3, 4}));
    const ProbeLines text = ProbePanelLines(p);
    ASSERT_LE(text.count, maxProbeLines);
    const int shown = (text.count - 1 - 1 - 4) / 4;  // the heading, the pixel's 4 columns, the count
    EXPECT_GT(shown, 0);
    EXPECT_EQ(text.lines[text.count - 1],
              "  and " + std::to_string(40 - shown) + " more emitted vertices (the document has them all)");
    EXPECT_EQ(std::string(text.lines[text.count - 2]).substr(0, 14), "             [");
}

// ---- the shader file's lines ----

TEST(ShaderFilePlaceLine, IsTheConsolesLineWithoutItsProgramsName) {
    const LabShaderFile files[] = {
        {"/home/me", "/home/me/Kelmira.glsl", true},
        {"/home/me", "/home/me/Kelmira.glsl", false},
        {"", "/Kelmira.glsl", false},
    };
    for (const LabShaderFile& file : files) {
        EXPECT_EQ("Kelmira Lab: " + ShaderFilePlaceLine(file), ShaderFileLine(file));
    }
    EXPECT_EQ(ShaderFilePlaceLine(files[0]), "shader file /home/me/Kelmira.glsl");
}

TEST(ShaderBuildLines, SayWhenTheFileLastBuiltAndWhetherTheLinesAreErrors) {
    struct Case {
        double lastLoadTime;
        bool hasErrors;
        int lines;
        const char* built;
        const char* heading;  // null: none
    };
    const Case cases[] = {
        {0.5, false, 0, "Kelmira.glsl built at 0.5 s (1.2 s ago)", nullptr},
        {0.5, false, 2, "Kelmira.glsl built at 0.5 s (1.2 s ago)", "built, with these messages:"},
        {0.5, true, 3, "Kelmira.glsl built at 0.5 s (1.2 s ago)",
         "the last build failed; the running shaders are kept"},
        {-1, true, 1, "Kelmira.glsl: no successful build yet", "the last build failed; the running shaders are kept"},
        {-1, false, 0, "Kelmira.glsl: no successful build yet", nullptr},
    };
    for (const Case& c : cases) {
        ShaderFileStatus status{};
        status.lastLoadTime = c.lastLoadTime;
        status.hasErrors = c.hasErrors;
        status.errors.assign(static_cast<std::size_t>(c.lines), "Kelmira.glsl:3:1: error: x");
        const ShaderBuildText text = ShaderBuildLines(status, 1.7);
        EXPECT_STREQ(text.built, c.built);
        EXPECT_STREQ(text.heading == nullptr ? "(none)" : text.heading, c.heading == nullptr ? "(none)" : c.heading)
            << c.lines << " lines, errors " << c.hasErrors;
        EXPECT_EQ(text.failed, c.hasErrors);
    }
}

TEST(FoldUnder, FindsTheKnockOnErrorsOfTheirCausesLineAlone) {
    ShaderFileStatus status{};
    status.errors = {"a", "b = and 2 more", "c", "d = and 1 more"};
    status.folds = {{3, {"d1"}}, {1, {"b1", "b2"}}};
    const FoldedErrorLines* const expected[] = {nullptr, &status.folds[1], nullptr, &status.folds[0], nullptr};
    for (std::size_t line = 0; line < 5; ++line) {
        EXPECT_EQ(FoldUnder(status, line), expected[line]) << "line " << line;
    }
}

}  // namespace
