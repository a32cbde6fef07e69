// The frame on a real GL (Mesa), observed through the recorded GL calls: the
// programs and uniforms of each normal mode, the draws, the constant
// attributes, the modelviews, the animation's steps, and no GL error; and
// every row of the scene's table drawn as the row says, read from the table
// itself (the program's rows, and rows of one pass added to them). Each test
// runs in a process of its own, right after the program's start-up.
#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "SceneGlTest.h"
#include "SceneParts.h"
#include "SceneRender.h"
#include "SceneSetup.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

TEST_F(SceneTest, EachNormalModeUsesItsProgramsAndDrawEdgesValue) {
    struct Case {
        int mode;
        std::vector<GLuint> programs;
        std::vector<GLint> drawEdges;
    };
    // The programs are listed in the order the frame selects them. Mode 2 draws the scene twice,
    // first with the normals program and then with the plain one. drawEdges is set only for the
    // normals program: 1 when it draws alone, 0 when the plain pass follows.
    const Case cases[] = {
        {0, {programPlain}, {}},
        {1, {programNormals}, {1}},
        {2, {programNormals, programPlain}, {0}},
        {7, {programPlain}, {}},  // never produced by the keys: drawn as mode 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        normalMode = c.mode;
        // The spy is created after the mode is set and lives for one case, so the log compared
        // below holds a single frame.
        GlSpy spy;
        RenderFrame();
        EXPECT_EQ(spy.log.programs, c.programs);
        std::vector<GLint> drawEdges;
        for (const UniformInt& u : spy.log.uniformInts) {
            EXPECT_EQ(u.location, drawEdgesLoc);
            drawEdges.push_back(u.value);
        }
        EXPECT_EQ(drawEdges, c.drawEdges);
        EXPECT_EQ(CurrentProgram(), static_cast<GLint>(c.programs.back()));
        // Every pass uploads with its own program's modelview location, one upload per part.
        const std::size_t uploadsPerPass = static_cast<std::size_t>(SceneParts().count);
        // Upload k belongs to pass k / uploadsPerPass. This has to be an ASSERT: with more uploads
        // than expected, that quotient would index past the end of c.programs.
        ASSERT_EQ(spy.log.matrices.size(), uploadsPerPass * c.programs.size());
        for (std::size_t k = 0; k < spy.log.matrices.size(); ++k) {
            const GLint want =
                (c.programs[k / uploadsPerPass] == programPlain) ? modelviewMatLocPlain : modelviewMatLocNormals;
            EXPECT_EQ(spy.log.matrices[k].location, want) << "upload " << k;
        }
    }
}

TEST_F(SceneTest, FloorAndSurfaceAreDrawnOneStripPerCallAtTheirByteOffsets) {
    struct Expected {
        GLuint vao;
        GLsizei count;
        std::uintptr_t stride;
    };
    for (int n : {4, 80}) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        SetMeshResolution(n);
        RenderFrame();  // lets the figure rebuild outside the log
        GlSpy spy;
        RenderFrame();
        // Offsets are in bytes and an index takes 4. For n = 4 a floor strip has 10 indices, so
        // strips start 40 bytes apart; a surface strip has 9, so 36 bytes apart. At n = 80 the
        // distances are 648 and 644.
        const Expected meshes[] = {{floorVao, 2 * n + 2, static_cast<std::uintptr_t>(8 * (n + 1))},
                                   {surfaceVao, 2 * n + 1, static_cast<std::uintptr_t>(4 * (2 * n + 1))}};
        for (const Expected& e : meshes) {
            std::vector<std::uintptr_t> offsets;
            // Filtering by vertex array keeps the order of the calls, so entry i of offsets must
            // be strip i, and a repeated, skipped or reordered strip shows up.
            for (const DrawCall& d : spy.log.draws) {
                if (d.vao == e.vao) {
                    EXPECT_EQ(d.mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
                    EXPECT_EQ(d.type, static_cast<GLenum>(GL_UNSIGNED_INT));
                    EXPECT_EQ(d.count, e.count);
                    offsets.push_back(d.offset);
                }
            }
            // The loop below indexes offsets up to n - 1, so a wrong number of draws has to end
            // the test here.
            ASSERT_EQ(offsets.size(), static_cast<std::size_t>(n)) << "vao " << e.vao;
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(offsets[static_cast<std::size_t>(i)], e.stride * static_cast<std::uintptr_t>(i));
            }
        }
        std::size_t otherDraws = 0;
        for (const DrawCall& d : spy.log.draws) {
            otherDraws += (d.vao != floorVao && d.vao != surfaceVao) ? 1 : 0;
        }
        std::size_t otherParts = 0;
        for (const ScenePart& part : SceneParts()) {
            // As a std::string, the name is compared by its characters below. Parts without the
            // plainPass bit are left out, since the frame logged here is a plain pass.
            const std::string mesh = part.mesh->name;
            otherParts += (mesh != "floor" && mesh != "surface" && (part.passes & plainPass) != 0) ? 1 : 0;
        }
        EXPECT_EQ(otherDraws, otherParts) << "one draw of each part of the other meshes";
    }
}

// The parts in the order a pass draws them: the ground's, then the figure's.
std::vector<const ScenePart*> PartsInDrawingOrder() {
    std::vector<const ScenePart*> parts;
    // The table is walked once per group, so parts keep their table order within a group even if
    // the groups are mixed in the table.
    for (SceneGroup group : {SceneGroup::Ground, SceneGroup::Figure}) {
        for (const ScenePart& part : SceneParts()) {
            if (part.group == group) {
                parts.push_back(&part);
            }
        }
    }
    return parts;
}

// The table's colours, each set once for a run of parts of the same colour
// (the two cylinders), and the floor's constant normal before its colour.
TEST_F(SceneTest, FrameSetsTheColoursAndFloorNormalAsConstantAttributes) {
    std::vector<ConstantAttrib> expected;
    const Color* last = nullptr;
    for (const ScenePart* part : PartsInDrawingOrder()) {
        // Meshes are compared by address, so the constant normal is expected for each part that
        // uses the floor's mesh, whatever the part's name.
        if (part->mesh == FindScenePart("floor")->mesh) {
            expected.push_back({normalAttribLoc, 0.0f, 1.0f, 0.0f});  // the floor has no normal array
        }
        // The null check makes the first part always set its colour. After that a colour is
        // expected only when its value differs from the part just before, so colours A, B, B, C
        // give three settings, while A, B, A also gives three.
        if (last == nullptr || part->color != *last) {
            expected.push_back({colorAttribLoc, part->color.r, part->color.g, part->color.b});
        }
        last = &part->color;
    }
    GlSpy spy;
    RenderFrame();
    const std::vector<ConstantAttrib>& a = spy.log.attribs;
    ASSERT_EQ(a.size(), expected.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].index, expected[k].index) << k;
        EXPECT_EQ(a[k].x, expected[k].x) << k;
        EXPECT_EQ(a[k].y, expected[k].y) << k;
        EXPECT_EQ(a[k].z, expected[k].z) << k;
    }
}

TEST_F(SceneTest, ModelviewUploadsPlaceEveryObject) {
    // While paused, a frame leaves the phase alone, so every upload is made at exactly 0.25, the
    // quarter turn that the sphere's placements below count on.
    animRunning = false;
    animPhase = 0.25;
    GlSpy spy;
    RenderFrame();
    const std::vector<MatrixUpload>& u = spy.log.matrices;
    const std::vector<const ScenePart*> parts = PartsInDrawingOrder();
    ASSERT_EQ(u.size(), parts.size());
    // Uploads come in drawing order, so a part's position in parts is also the index of its matrix
    // in u. The search compares pointers, which works because both sides point into the same table
    // of parts.
    const auto uploadOf = [&parts](const char* name) {
        return static_cast<std::size_t>(std::find(parts.begin(), parts.end(), FindScenePart(name)) - parts.begin());
    };
    EXPECT_EQ(u[uploadOf("floor")].m, FloatColumns(viewMatrix)) << "the floor's modelview is the view itself";
    // This ties each upload to PartModelview but would miss a mistake inside PartModelview itself;
    // the world positions below are written out by hand to catch that.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        EXPECT_EQ(u[k].m, FloatColumns(PartModelview(*parts[k]))) << parts[k]->name;
    }

    struct Placement {
        const char* what;
        std::size_t upload;
        double local[3];
        double world[3];
    };
    // Points of each object's own frame and where they must land in the world.
    const double c = std::cos(0.5235987755982988);
    // The angle is pi/6, so s is 0.5 and c about 0.866. The first cylinder's top, 2 along its
    // tilted axis, lands at (-2.5 + 1, 2 + 1.732, -2.2) = (-1.5, 3.732, -2.2); the second leans
    // the other way, to x = -3.5.
    const double s = std::sin(0.5235987755982988);
    const Placement placements[] = {
        {"surface centre", uploadOf("surface"), {0, 0, 0}, {2.5, 0.65, 2.5}},
        {"surface scaled x", uploadOf("surface"), {1, 1, 1}, {2.9, 1.15, 2.9}},
        {"first cylinder centre", uploadOf("first cylinder"), {0, 0, 0}, {-2.5, 2.0, -2.2}},
        {"first cylinder tilted top", uploadOf("first cylinder"), {0, 1, 0}, {-2.5 + 2.0 * s, 2.0 + 2.0 * c, -2.2}},
        {"second cylinder tilted top", uploadOf("second cylinder"), {0, 1, 0}, {-2.5 - 2.0 * s, 2.0 + 2.0 * c, -2.8}},
        {"second cylinder depth scale", uploadOf("second cylinder"), {0, 0, 1}, {-2.5, 2.0, -2.6}},
        {"sphere centre a quarter turn on", uploadOf("sphere"), {0, 0, 0}, {-2.5 + 1.8, 2.0, -2.5}},
        {"sphere scaled z, now along x", uploadOf("sphere"), {0, 0, 1}, {-2.5 + 1.8 + 1.0, 2.0, -2.5}},
        {"sphere scaled y", uploadOf("sphere"), {0, 1, 0}, {-2.5 + 1.8, 2.2, -2.5}},
    };
    for (const Placement& p : placements) {
        const std::array<double, 3> got = Apply(u[p.upload].m, p.local[0], p.local[1], p.local[2]);
        // The uploads include the view, so the world point is taken through the view as well and
        // both sides are compared in eye coordinates. The tolerance leaves room for float matrices
        // acting at distances of tens of units.
        const std::array<double, 3> want = ApplyView(p.world[0], p.world[1], p.world[2]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)], 2e-5)
                << p.what << " axis " << k;
        }
    }
}

// ---- what the frame does with every row of the table ----

// The frame's GL calls part by part: at each modelview upload, the colour in
// effect, and the draws from there to the next upload.
struct DrawnPart {
    std::array<float, 16> modelview;
    Color color;
    std::vector<DrawCall> draws;
};

std::vector<DrawnPart> DrawnParts(const GlCallLog& log) {
    std::vector<DrawnPart> drawn;
    std::size_t next[glCallKindCount] = {};  // of each kind, the calls taken
    Color color{-1, -1, -1};
    for (const GlCallKind kind : log.order) {
        const std::size_t k = next[static_cast<int>(kind)]++;
        if (kind == GlCallKind::VertexAttrib3f && log.attribs[k].index == colorAttribLoc) {
            color = {log.attribs[k].x, log.attribs[k].y, log.attribs[k].z};
        } else if (kind == GlCallKind::UniformMatrix4fv) {
            drawn.push_back({log.matrices[k].m, color, {}});
        } else if (kind == GlCallKind::DrawElements && !drawn.empty()) {
            drawn.back().draws.push_back(log.draws[k]);
        }
    }
    return drawn;
}

int Triangles(const std::vector<DrawCall>& draws) {
    int n = 0;
    for (const DrawCall& d : draws) {
        n += d.mode == GL_TRIANGLE_STRIP ? d.count - 2 : d.count / 3;
    }
    return n;
}

// Reads the table in use, whatever rows it holds: each pass of each normal
// mode draws the rows of that pass, the ground's, then the figure's after
// the animation's step, each group in table order; each with its colour in
// effect, its placement uploaded, and the draws of its own mesh (one vertex
// array a mesh, all of the mesh's triangles).
void ExpectEveryFrameToDrawTheTable() {
    struct Mode {
        int mode;
        std::vector<ScenePass> passes;
        bool running;  // running, the figure is placed after the step; mode 2 still, so both passes place it alike
    };
    const Mode modes[] = {{0, {plainPass}, true}, {1, {normalsPass}, true}, {2, {normalsPass, plainPass}, false}};
    std::map<const SceneMesh*, GLuint> vaoOfMesh;
    std::map<GLuint, const SceneMesh*> meshOfVao;
    for (const Mode& m : modes) {
        SCOPED_TRACE(testing::Message() << "mode " << m.mode);
        normalMode = m.mode;
        animRunning = m.running;
        RenderFrame();  // any mesh rebuilt outside the log
        std::map<const ScenePart*, MatR4> placedBefore;
        for (const ScenePart& part : SceneParts()) {
            placedBefore[&part] = PartModelview(part);
        }
        GlSpy spy;
        RenderFrame();
        std::vector<const ScenePart*> expected;
        for (const ScenePass pass : m.passes) {
            for (const SceneGroup group : {SceneGroup::Ground, SceneGroup::Figure}) {
                for (const ScenePart& part : SceneParts()) {
                    if (part.group == group && (part.passes & pass) != 0) {
                        expected.push_back(&part);
                    }
                }
            }
        }
        const std::vector<DrawnPart> drawn = DrawnParts(spy.log);
        ASSERT_EQ(drawn.size(), expected.size()) << "one modelview upload per part of each pass";
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            const ScenePart& part = *expected[k];
            SCOPED_TRACE(testing::Message() << "part " << k << " of the frame, \"" << part.name << "\"");
            const MatR4 placed = part.group == SceneGroup::Ground ? placedBefore[&part] : PartModelview(part);
            EXPECT_EQ(drawn[k].modelview, FloatColumns(placed)) << "its placement";
            EXPECT_TRUE(drawn[k].color == part.color) << "its colour";
            ASSERT_FALSE(drawn[k].draws.empty());
            EXPECT_EQ(Triangles(drawn[k].draws), part.mesh->size().triangles) << "its mesh's triangles";
            for (const DrawCall& d : drawn[k].draws) {
                const GLuint vao = vaoOfMesh.emplace(part.mesh, d.vao).first->second;
                const SceneMesh* mesh = meshOfVao.emplace(d.vao, part.mesh).first->second;
                EXPECT_EQ(d.vao, vao) << "the vertex array of " << part.mesh->name;
                EXPECT_EQ(mesh, part.mesh) << "vertex array " << d.vao << " is " << mesh->name << "'s";
            }
        }
    }
}

TEST_F(SceneTest, DrawsEveryRowOfTheTableInItsPassesWithItsMeshColourAndPlacement) { ExpectEveryFrameToDrawTheTable(); }

void PlaceAboveTheFloor(MatR4& m) { m.PostTranslate(0.0, 4.0, 0.0); }

// The program's rows and two of one pass each, in use before the start-up.
TEST(SceneTableRows, OfOnePassAreDrawnInThatPassAlone) {
    static std::vector<ScenePart> parts(SceneParts().begin(), SceneParts().end());
    const SceneMesh* sphere = FindScenePart("sphere")->mesh;
    const SceneMesh* floor = FindScenePart("floor")->mesh;
    parts.push_back({"plain pass only", sphere, {0.2f, 0.6f, 1.0f}, PlaceAboveTheFloor, SceneGroup::Figure, plainPass});
    parts.push_back(
        {"normals pass only", floor, {0.3f, 0.3f, 0.9f}, PlaceAboveTheFloor, SceneGroup::Ground, normalsPass});
    UseSceneTables({parts.data(), static_cast<int>(parts.size())}, SceneMeshes());
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    ExpectEveryFrameToDrawTheTable();
}

TEST_F(SceneTest, AnimationAdvancesOncePerDrawnScene) {
    struct Case {
        const char* name;
        int mode;
        bool running, singleStep;
        double phase, step;
        double phaseAfter;
        bool runningAfter;
    };
    const Case cases[] = {
        {"mode 0 running", 0, true, false, 0.5, 0.01, 0.01 + 0.5, true},
        {"mode 1 running", 1, true, false, 0.5, 0.01, 0.01 + 0.5, true},
        {"mode 2 advances twice", 2, true, false, 0.5, 0.01, 0.01 + (0.01 + 0.5), true},
        {"paused", 2, false, false, 0.5, 0.01, 0.5, false},
        {"single step in mode 2 steps once", 2, true, true, 0.5, 0.01, 0.01 + 0.5, false},
        {"single step already taken", 0, false, true, 0.5, 0.01, 0.5, false},
        {"wrap past 1", 0, true, false, 0.995, 0.01, (0.01 + 0.995) - 1.0, true},
        {"wrap past 2 removes the whole part", 0, true, false, 0.5, 1.7, (1.7 + 0.5) - 2.0, true},
        {"exactly 1 wraps to 0", 0, true, false, 0.75, 0.25, 0.0, true},
        // The bounds of F and f (KeyControls.h): at a step F reaches no fraction
        // is left, and the smallest step f reaches still moves the figure.
        {"a step F reaches leaves phase 0", 0, true, false, 0.5, maxAnimStep * 1.4, 0.0, true},
        {"the smallest step f reaches", 0, true, false, 0.5, minAnimStep, minAnimStep + 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        normalMode = c.mode;
        animRunning = c.running;
        animSingleStep = c.singleStep;
        animPhase = c.phase;
        animStep = c.step;
        RenderFrame();
        EXPECT_EQ(animPhase, c.phaseAfter);
        EXPECT_EQ(animRunning, c.runningAfter);
        EXPECT_EQ(animSingleStep, c.singleStep) << "only R clears single-step mode";
    }
}

TEST_F(SceneTest, SWhileRunningTakesOneMoreStepThenStopsUntilR) {
    RenderFrame();
    // This fixes the starting state the later sums build on: running, phase 0, step 0.01.
    EXPECT_EQ(animPhase, 0.01);
    Press(GLFW_KEY_S);
    RenderFrame();
    RenderFrame();
    // Two frames were drawn but only one step was taken: the first frame uses up the step and
    // stops the animation, the second finds it paused.
    EXPECT_EQ(animPhase, 0.01 + 0.01);
    EXPECT_FALSE(animRunning);
    // Pressing S when stopped allows exactly one further step, taking the phase from 0.02 to 0.03.
    Press(GLFW_KEY_S);
    RenderFrame();
    EXPECT_EQ(animPhase, 0.01 + (0.01 + 0.01));
    Press(GLFW_KEY_R);
    RenderFrame();
    RenderFrame();
    EXPECT_TRUE(animRunning);
    // R lets both frames advance, which makes five steps in all. The brackets repeat the order in
    // which the steps were added; grouped otherwise, the sum could differ in its last bit and fail
    // the exact comparison.
    EXPECT_EQ(animPhase, 0.01 + (0.01 + (0.01 + (0.01 + 0.01))));
}

TEST_F(SceneTest, NoGlErrorFromSetupThroughEveryModeAndKey) {
    const std::string out = StdoutOf([] {
        for (int mode = 0; mode < 3; ++mode) {
            normalMode = mode;
            // A frame is drawn before each key press, so the state left by every press is drawn
            // before the next one changes it. The last C is the exception: it is first drawn
            // together with the shifted M below.
            for (int key : {GLFW_KEY_W, GLFW_KEY_C, GLFW_KEY_W, GLFW_KEY_C}) {
                RenderFrame();
                Press(key);
            }
            Press(GLFW_KEY_M, GLFW_MOD_SHIFT);
            RenderFrame();
            Press(GLFW_KEY_M);
            Press(GLFW_KEY_M);
            RenderFrame();
        }
    });
    EXPECT_EQ(out, "");
    // One read at the end is enough, as GL holds an error until glGetError fetches it. It doesn't
    // tell which mode or key caused the error, so a failure has to be narrowed down by hand.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
