// The demo's scene on a real GL (Mesa): start-up, the projection upload, the
// keys and the frame, observed through GL state and the recorded GL calls.
// Each test runs in a process of its own, right after the program's start-up.
#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceGeometry.h"
#include "FloorSurfaceMesh.h"
#include "KeyControls.h"
#include "SceneHarness.h"
#include "SceneParts.h"
#include "SceneRender.h"
#include "SceneSetup.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Compared with exact equality below, so it has to equal the double the clamp stores, not just
// come near it.
constexpr double elevationLimit = 0.7353981633974482;
constexpr double twoPi = 6.283185307179586;

class SceneTest : public testing::Test {
protected:
    // A fatal failure inside RequireScene ends only that function. The macro passes it on to
    // SetUp, and gtest then skips the test body, which would otherwise run without a scene.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(RequireScene()); }
};

// Calls the key callback directly, so no event goes through GLFW's queue and the effect is
// complete when this returns. The scancode is passed as 0.
void Press(int key, int mods = 0, int action = GLFW_PRESS) { KeyCallback(SceneWindow(), key, 0, action, mods); }

GLint ReadUniformInt(GLuint program, GLint location) {
    // If the query fails, GL leaves the variable untouched, and -99 matches none of the values the
    // tests expect. The program is named in the query, so it need not be the current one.
    GLint v = -99;
    glGetUniformiv(program, location, &v);
    return v;
}

GLint PolygonMode() {
    // This query can write two values, front and back, so a single GLint could be overrun. The
    // tests look at the first.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return modes[0];
}

GLint CurrentProgram() {
    GLint p = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
}

// Rounds the double matrix to floats as an upload does, so that a uniform read back from GL can be
// compared with it exactly.
std::array<float, 16> FloatColumns(const MatR4& m) {
    std::array<float, 16> f{};
    m.ToFloatColumns(f.data());
    return f;
}

// p' = M p for the float matrix of an upload.
std::array<double, 3> Apply(const std::array<float, 16>& m, double x, double y, double z) {
    // The array is column-major: row r takes elements r, 4 + r and 8 + r, and the translation sits
    // at 12 to 14. The fourth row is ignored and there is no division by w, so this suits affine
    // modelviews and not a projection.
    std::array<double, 3> out{};
    for (int r = 0; r < 3; ++r) {
        out[static_cast<std::size_t>(r)] = m[static_cast<std::size_t>(r)] * x + m[static_cast<std::size_t>(4 + r)] * y +
            m[static_cast<std::size_t>(8 + r)] * z + m[static_cast<std::size_t>(12 + r)];
    }
    return out;
}

// Reads the global view at the time of the call, so no key may move the camera between the frame
// under test and this call.
std::array<double, 3> ApplyView(double x, double y, double z) { return Apply(FloatColumns(viewMatrix), x, y, z); }

// ---- set-up and projection ----

TEST_F(SceneTest, SetupLinksBothProgramsSharingTheFragmentShaderWithoutErrors) {
    EXPECT_EQ(SetupOutput().find("ERROR"), std::string::npos) << SetupOutput();
    ASSERT_NE(programPlain, 0u);
    ASSERT_NE(programNormals, 0u);
    // Room for four, more than either program should have, so that a surplus shader shows up in
    // the returned count.
    GLuint plain[4] = {};
    GLuint normals[4] = {};
    GLsizei numPlain = 0;
    GLsizei numNormals = 0;
    glGetAttachedShaders(programPlain, 4, &numPlain, plain);
    glGetAttachedShaders(programNormals, 4, &numNormals, normals);
    ASSERT_EQ(numPlain, 2);
    ASSERT_EQ(numNormals, 3);
    // Compares the last shader listed for each program; equal names mean one shader object
    // attached to both.
    EXPECT_EQ(plain[1], normals[2]) << "fragment shader compiled twice";
    for (GLint loc : {projMatLocPlain, modelviewMatLocPlain, projMatLocNormals, modelviewMatLocNormals, drawEdgesLoc,
                      cullBackFacesLoc}) {
        // GL reports a uniform it cannot find as -1 and silently ignores uploads to -1, so a lost
        // location would otherwise cause no error at all.
        EXPECT_GE(loc, 0);
    }
}

TEST_F(SceneTest, SetupStartsTheShaderCullingInStepWithGlCulling) {
    // Culling is held twice, as a GL switch and as a uniform of the normals program. Both must
    // start on, because the C key is expected to change them together.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 1);
}

// Sphere: 6 S (K - 1) indices; cylinder: 6 S (K + 2R - 1), at S = K = R = n.
int SphereElements(int n) { return 6 * n * (n - 1); }
// For n = 4 this gives 6 * 4 * 11 = 264, the literal used in the start resolution test, and
// SphereElements gives 6 * 4 * 3 = 72.
int CylinderElements(int n) { return 6 * n * (3 * n - 1); }

TEST_F(SceneTest, SetupGivesTheFigureTheStartResolution) {
    EXPECT_EQ(figureSphere.GetNumElements(), SphereElements(4));
    EXPECT_EQ(figureSphere.GetNumVertices(), 4 * 3 + 2);
    EXPECT_EQ(figureCylinder.GetNumElements(), 264);
}

TEST_F(SceneTest, StartUpAppliesTheFramebufferSizeOnce) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], sceneWidth);
    EXPECT_EQ(viewport[3], sceneHeight);
    MatR4 expected;
    SetProjection(expected, sceneWidth, sceneHeight);
    std::array<float, 16> got{};
    glGetUniformfv(programPlain, projMatLocPlain, got.data());
    EXPECT_EQ(got, FloatColumns(expected));
}

TEST_F(SceneTest, FramebufferSizeSetsViewportAndUploadsProjectionToBothPrograms) {
    const std::string out = StdoutOf([] { FramebufferSizeCallback(nullptr, 1600, 600); });
    EXPECT_EQ(out, "");
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1600);
    EXPECT_EQ(viewport[3], 600);
    MatR4 expected;
    SetProjection(expected, 1600, 600);
    const std::array<float, 16> want = FloatColumns(expected);
    // Both sides of the later comparison come from SetProjection, so this literal pins the x scale
    // independently: 1600 by 600 must give 1.25.
    EXPECT_EQ(want[0], 1.25f);
    for (auto [program, location] :
         {std::pair{programPlain, projMatLocPlain}, std::pair{programNormals, projMatLocNormals}}) {
        std::array<float, 16> got{};
        glGetUniformfv(program, location, got.data());
        EXPECT_EQ(got, want) << "program " << program;
    }
}

TEST_F(SceneTest, FramebufferSizeWithoutProgramsSetsOnlyTheViewport) {
    // Clearing the program names imitates a resize that arrives before the programs are linked.
    // They are not restored, which works because each test has its own process.
    programPlain = 0;
    programNormals = 0;
    GlSpy spy;
    const std::string out = StdoutOf([] { FramebufferSizeCallback(nullptr, 0, 0); });
    EXPECT_TRUE(spy.log.programs.empty());
    EXPECT_TRUE(spy.log.matrices.empty());
    EXPECT_EQ(out, "") << "no GL error for a minimised window";
    // Filled with ones so that the zeros expected below must have come from GL.
    GLint viewport[4] = {1, 1, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 0);
    EXPECT_EQ(viewport[3], 0);
    // The global matrix is still recomputed although nothing is uploaded, and a height of 0 must
    // not lead to a division by zero.
    EXPECT_EQ(projMatrix(1, 1), 2.5);  // half height 8
}

// ---- keys ----

struct AppSnapshot {
    // Holds the application's variables together with the GL state they drive, so a key that
    // changed just one of the two is noticed too. A new member also has to be added to operator==
    // and, in the same position, to Snapshot.
    int meshResolution, normalMode;
    double animPhase, animStep, azimuth, elevation;
    bool running, singleStep, cull, wireframe;
    GLboolean cullEnabled;
    GLint polygonMode;
    std::array<double, 16> view;
    // Doubles are compared exactly on purpose: an untouched value keeps its bits, so a tolerance
    // would only hide small changes.
    bool operator==(const AppSnapshot& o) const {
        return meshResolution == o.meshResolution && normalMode == o.normalMode && animPhase == o.animPhase &&
            animStep == o.animStep && azimuth == o.azimuth && elevation == o.elevation && running == o.running &&
            singleStep == o.singleStep && cull == o.cull && wireframe == o.wireframe && cullEnabled == o.cullEnabled &&
            polygonMode == o.polygonMode && view == o.view;
    }
};

AppSnapshot Snapshot() {
    // The values are matched to members by position, so their order must follow the declaration.
    // Swapping two of the same type would still compile.
    AppSnapshot s{meshResolution,
                  normalMode,
                  animPhase,
                  animStep,
                  azimuthAngle,
                  elevationAngle,
                  animRunning,
                  animSingleStep,
                  cullBackFacesOn,
                  wireframeOn,
                  glIsEnabled(GL_CULL_FACE),
                  PolygonMode(),
                  {}};
    for (int k = 0; k < 16; ++k) {
        s.view[static_cast<std::size_t>(k)] = viewMatrix.m[k];
    }
    return s;
}

// The keys whose release must do nothing. A key that gains an action belongs here, or its release
// goes unchecked.
const int tableKeys[] = {GLFW_KEY_ESCAPE, GLFW_KEY_RIGHT, GLFW_KEY_LEFT, GLFW_KEY_DOWN, GLFW_KEY_UP, GLFW_KEY_C,
                         GLFW_KEY_F,      GLFW_KEY_M,     GLFW_KEY_N,    GLFW_KEY_R,    GLFW_KEY_S,  GLFW_KEY_W};

TEST_F(SceneTest, ReleasesAndUnlistedKeysChangeNothing) {
    struct Event {
        int key, action;
    };
    // Twelve releases of listed keys plus a press and a repeat of six other keys make 24 events,
    // each sent with and without Shift.
    std::vector<Event> events;
    for (int key : tableKeys) {
        events.push_back({key, GLFW_RELEASE});
    }
    for (int key :
         {GLFW_KEY_A, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT, GLFW_KEY_SPACE, GLFW_KEY_Z, GLFW_KEY_KP_ADD}) {
        events.push_back({key, GLFW_PRESS});
        events.push_back({key, GLFW_REPEAT});
    }
    for (const Event& e : events) {
        for (int mods : {0, GLFW_MOD_SHIFT}) {
            // Taken anew for each event, so one key that does change something does not make all
            // later ones fail as well.
            const AppSnapshot before = Snapshot();
            GlSpy spy;
            Press(e.key, mods, e.action);
            EXPECT_TRUE(Snapshot() == before) << "key " << e.key << " action " << e.action << " mods " << mods;
            // The snapshot cannot show a rebuild at the same resolution or an upload of an
            // unchanged uniform value; the recorded calls can.
            EXPECT_TRUE(spy.log.buffers.empty()) << "key " << e.key;
            EXPECT_TRUE(spy.log.uniformInts.empty()) << "key " << e.key;
            EXPECT_FALSE(glfwWindowShouldClose(SceneWindow())) << "key " << e.key;
        }
    }
}

TEST_F(SceneTest, EscapeAsksTheWindowToClose) {
    // The release comes first, while the flag is still clear; after the press it could prove
    // nothing.
    Press(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE);
    EXPECT_FALSE(glfwWindowShouldClose(SceneWindow()));
    Press(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(glfwWindowShouldClose(SceneWindow()));
}

// A key's effect from a given state, the same with and without Shift, and the
// same for a press and a repeat.
struct KeyCase {
    const char* name;
    // Plain function pointers, to which lambdas without captures convert. Start from the program's
    // initial state, which this function adjusts, then send the key and run check.
    void (*before)();
    int key;
    void (*check)();
};

// Expected angles repeat the arithmetic in the same order, so exact equality holds: 3.14 + 0.01 =
// 3.15 exceeds pi, and subtracting a full turn gives about -3.1332. M and F are left out because
// Shift changes what they do.
const KeyCase keyCases[] = {
    {"RightAt314WrapsPastPi", [] { azimuthAngle = 3.14; }, GLFW_KEY_RIGHT,
     [] { EXPECT_EQ(azimuthAngle, (3.14 + 0.01) - twoPi); }},
    {"LeftAtMinus314WrapsPastMinusPi", [] { azimuthAngle = -3.14; }, GLFW_KEY_LEFT,
     [] { EXPECT_EQ(azimuthAngle, (-3.14 - 0.01) + twoPi); }},
    {"RightInsideTheRange", [] {}, GLFW_KEY_RIGHT, [] { EXPECT_EQ(azimuthAngle, 0.01); }},
    {"Up", [] {}, GLFW_KEY_UP, [] { EXPECT_EQ(elevationAngle, 0.25 + 0.01); }},
    {"Down", [] {}, GLFW_KEY_DOWN, [] { EXPECT_EQ(elevationAngle, 0.25 - 0.01); }},
    {"NFrom0", [] {}, GLFW_KEY_N, [] { EXPECT_EQ(normalMode, 1); }},
    {"NFrom2Wraps", [] { normalMode = 2; }, GLFW_KEY_N, [] { EXPECT_EQ(normalMode, 0); }},
    {"RPauses", [] {}, GLFW_KEY_R,
     [] {
         EXPECT_FALSE(animRunning);
         EXPECT_FALSE(animSingleStep);
     }},
    {"RResumes", [] { animRunning = false; }, GLFW_KEY_R,
     [] {
         EXPECT_TRUE(animRunning);
         EXPECT_FALSE(animSingleStep);
     }},
    {"RLeavesSingleStepWithAStepPending", [] { animSingleStep = true; }, GLFW_KEY_R,
     [] {
         // R does not simply toggle here: with a step pending the animation is already marked
         // running, and R must keep it so while dropping single-step mode.
         EXPECT_TRUE(animRunning);
         EXPECT_FALSE(animSingleStep);
     }},
    {"RLeavesSingleStepWhenStopped",
     [] {
         // The state a frame leaves behind after taking a single step: the mode is still on but
         // the animation has stopped.
         animSingleStep = true;
         animRunning = false;
     },
     GLFW_KEY_R,
     [] {
         EXPECT_TRUE(animRunning);
         EXPECT_FALSE(animSingleStep);
     }},
    {"SWhileRunning", [] {}, GLFW_KEY_S,
     [] {
         // S sets both flags. Running stays true until the next frame takes the step and clears
         // it.
         EXPECT_TRUE(animRunning);
         EXPECT_TRUE(animSingleStep);
     }},
    {"SWhilePaused", [] { animRunning = false; }, GLFW_KEY_S,
     [] {
         EXPECT_TRUE(animRunning);
         EXPECT_TRUE(animSingleStep);
     }},
    {"WToFill", [] {}, GLFW_KEY_W,
     [] {
         // Wireframe is on at start-up, so the first W switches to filled polygons.
         EXPECT_FALSE(wireframeOn);
         EXPECT_EQ(PolygonMode(), GL_FILL);
     }},
    {"CTurnsCullingOff", [] {}, GLFW_KEY_C,
     [] {
         EXPECT_FALSE(cullBackFacesOn);
         EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
         EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 0);
         // glUniform calls write to the current program, so the normals program has to be made
         // current before the culling flag is set, and it stays current afterwards.
         EXPECT_EQ(CurrentProgram(), static_cast<GLint>(programNormals));
     }},
};

// Fifteen cases, two modifier values and two actions give 60 tests, each with a fresh scene.
class ShiftInsensitiveKey : public SceneTest, public testing::WithParamInterface<std::tuple<KeyCase, int, int>> {};

TEST_P(ShiftInsensitiveKey, ActsOnPressAndRepeat) {
    const KeyCase& c = std::get<0>(GetParam());
    const int mods = std::get<1>(GetParam());
    const int action = std::get<2>(GetParam());
    c.before();
    // Some cases assign an angle directly, which leaves the view matrix stale. Bringing it up to
    // date first means that a mismatch after the key is the key's doing.
    UpdateViewMatrix();
    GlSpy spy;
    Press(c.key, mods, action);
    c.check();
    MatR4 view;
    // Built afresh from whatever angles the key left, so the check also covers keys that should
    // leave the view alone.
    SetViewFromAngles(view, azimuthAngle, elevationAngle);
    for (int k = 0; k < 16; ++k) {
        ASSERT_EQ(viewMatrix.m[k], view.m[k]) << "view matrix not updated, entry " << k;
    }
    EXPECT_TRUE(spy.log.buffers.empty()) << "only M rebuilds";
}

// gtest needs unique names made of letters, digits and underscores. The suffixes separate the four
// variants of a case, for example NFrom0_Shift_Repeat.
std::string KeyCaseName(const testing::TestParamInfo<std::tuple<KeyCase, int, int>>& info) {
    const KeyCase& c = std::get<0>(info.param);
    return std::string(c.name) + (std::get<1>(info.param) != 0 ? "_Shift" : "") +
        (std::get<2>(info.param) == GLFW_REPEAT ? "_Repeat" : "_Press");
}

INSTANTIATE_TEST_SUITE_P(Keys, ShiftInsensitiveKey,
                         testing::Combine(testing::ValuesIn(keyCases), testing::Values(0, GLFW_MOD_SHIFT),
                                          testing::Values(GLFW_PRESS, GLFW_REPEAT)),
                         KeyCaseName);

TEST_F(SceneTest, HeldUpStopsExactlyAtTheLimitAndDownAtMinusTheLimit) {
    // From 0.25, 48 steps of 0.01 reach about 0.73, still below the limit. The 49th would reach
    // 0.74 and is cut back to it.
    for (int k = 1; k <= 48; ++k) {
        Press(GLFW_KEY_UP, 0, k == 1 ? GLFW_PRESS : GLFW_REPEAT);
    }
    EXPECT_LT(elevationAngle, elevationLimit);
    Press(GLFW_KEY_UP, 0, GLFW_REPEAT);
    EXPECT_EQ(elevationAngle, elevationLimit) << "49th event";
    for (int k = 0; k < 10; ++k) {
        Press(GLFW_KEY_UP, 0, GLFW_REPEAT);
    }
    EXPECT_EQ(elevationAngle, elevationLimit);
    // The way from one limit to the other is about 1.471, or 148 steps, so the remaining events
    // press against the lower limit.
    for (int k = 0; k < 200; ++k) {
        Press(GLFW_KEY_DOWN, 0, GLFW_REPEAT);
    }
    EXPECT_EQ(elevationAngle, -elevationLimit);
    MatR4 view;
    SetViewFromAngles(view, 0.0, -elevationLimit);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(viewMatrix.m[k], view.m[k]) << k;
    }
}

TEST_F(SceneTest, AzimuthNeverLeavesPlusMinusPi) {
    // 700 steps of 0.01 make 7 radians, more than a full turn, so the wrap is crossed. The 1400
    // steps back cover more than two turns in the other direction.
    for (int k = 0; k < 700; ++k) {
        Press(GLFW_KEY_RIGHT, 0, GLFW_REPEAT);
        ASSERT_LE(std::fabs(azimuthAngle), 3.141592653589793) << k;
    }
    for (int k = 0; k < 1400; ++k) {
        Press(GLFW_KEY_LEFT, 0, GLFW_REPEAT);
        ASSERT_LE(std::fabs(azimuthAngle), 3.141592653589793) << k;
    }
}

struct SpeedCase {
    const char* name;
    std::vector<int> mods;  // one F press each
    double animStep;
};

class SpeedKey : public SceneTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedKey, OnlyScalesTheStepAndShiftChoosesTheDirection) {
    const AppSnapshot before = Snapshot();
    for (int mods : GetParam().mods) {
        Press(GLFW_KEY_F, mods);
    }
    // The doubles are matched exactly, rounding included: 0.01 multiplied twice by the square root
    // of two ends just above 0.02, and slowing then speeding up does not return to exactly 0.01.
    EXPECT_EQ(animStep, GetParam().animStep);
    AppSnapshot after = Snapshot();
    // Cancels the one permitted difference, so the snapshot comparison covers everything else.
    after.animStep = before.animStep;
    EXPECT_TRUE(after == before) << "F changed more than animStep";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SpeedKey,
    testing::Values(SpeedCase{"TwoShiftFDouble", {GLFW_MOD_SHIFT, GLFW_MOD_SHIFT}, 0.020000000000000004},
                    SpeedCase{"FSlows", {0}, 0.01 * 0.7071067811865476},
                    SpeedCase{"FThenShiftFIsNotExactly001", {0, GLFW_MOD_SHIFT}, 0.010000000000000002}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, MAlwaysRebuildsFloorAndSurfaceAtTheClampedResolution) {
    struct Case {
        int from, mods, to;
    };
    // The first two cases sit on the limits 3 and 80, where the number stays the same but the
    // buffers must be uploaded all the same.
    const Case cases[] = {{3, 0, 3},
                          {80, GLFW_MOD_SHIFT, 80},
                          {4, 0, 3},
                          {79, GLFW_MOD_SHIFT, 80},
                          {10, 0, 9},
                          {10, GLFW_MOD_SHIFT, 11},
                          {4, GLFW_MOD_SHIFT, 5}};
    for (const Case& c : cases) {
        for (int action : {GLFW_PRESS, GLFW_REPEAT}) {
            SCOPED_TRACE(testing::Message() << "from " << c.from << " mods " << c.mods << " action " << action);
            // Set directly, without rebuilding, so the buffers still have their earlier size. M
            // must derive the new sizes from this number alone.
            meshResolution = c.from;
            GlSpy spy;
            Press(GLFW_KEY_M, c.mods, action);
            const int n = c.to;
            EXPECT_EQ(meshResolution, n);
            // Floor then surface, vertices then indices, at the new sizes.
            const std::vector<BufferUpload>& b = spy.log.buffers;
            // Fatal, because the entries are indexed next. At n = 3 the four sizes are 192, 96,
            // 240 and 84 bytes: 16 floor vertices of 12 bytes, 3 strips of 8 indices, 10 surface
            // vertices of 24 bytes and 3 strips of 7 indices.
            ASSERT_EQ(b.size(), 4u);
            EXPECT_EQ(b[0].buffer, floorVbo);
            EXPECT_EQ(b[0].size, 12 * (n + 1) * (n + 1));
            EXPECT_EQ(b[1].buffer, floorEbo);
            EXPECT_EQ(b[1].size, 8 * n * (n + 1));
            EXPECT_EQ(b[2].buffer, surfaceVbo);
            EXPECT_EQ(b[2].size, 24 * (n * n + 1));
            EXPECT_EQ(b[3].buffer, surfaceEbo);
            EXPECT_EQ(b[3].size, 4 * n * (2 * n + 1));
            // The figure follows (its buffers are rebuilt at its next Render).
            EXPECT_EQ(figureSphere.GetNumElements(), SphereElements(n));
            EXPECT_EQ(figureCylinder.GetNumElements(), CylinderElements(n));
        }
    }
}

TEST_F(SceneTest, WAndCTwiceReturnToTheStartState) {
    Press(GLFW_KEY_W);
    // Shift is held on the second press to show that it does not alter the toggle.
    Press(GLFW_KEY_W, GLFW_MOD_SHIFT);
    EXPECT_TRUE(wireframeOn);
    EXPECT_EQ(PolygonMode(), GL_LINE);
    Press(GLFW_KEY_C);
    Press(GLFW_KEY_C, GLFW_MOD_SHIFT);
    EXPECT_TRUE(cullBackFacesOn);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 1);
}

TEST_F(SceneTest, NThreeTimesReturnsToModeZero) {
    Press(GLFW_KEY_N);
    Press(GLFW_KEY_N, GLFW_MOD_SHIFT);
    EXPECT_EQ(normalMode, 2);
    Press(GLFW_KEY_N, 0, GLFW_REPEAT);
    EXPECT_EQ(normalMode, 0);
}

// ---- the frame ----

TEST_F(SceneTest, EachNormalModeUsesItsProgramsAndDrawEdgesValue) {
    struct Case {
        int mode;
        // The programs made current during one frame, in call order. Mode 2 draws the scene twice,
        // first with the normals program and then with the plain one.
        std::vector<GLuint> programs;
        std::vector<GLint> drawEdges;
    };
    const Case cases[] = {
        {0, {programPlain}, {}},
        {1, {programNormals}, {1}},
        {2, {programNormals, programPlain}, {0}},
        {7, {programPlain}, {}},  // never produced by the keys: drawn as mode 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        normalMode = c.mode;
        GlSpy spy;
        RenderFrame();
        EXPECT_EQ(spy.log.programs, c.programs);
        std::vector<GLint> drawEdges;
        for (const UniformInt& u : spy.log.uniformInts) {
            // The edge flag is the sole integer uniform a frame may set; the culling flag is left
            // to start-up and the C key.
            EXPECT_EQ(u.location, drawEdgesLoc);
            drawEdges.push_back(u.value);
        }
        EXPECT_EQ(drawEdges, c.drawEdges);
        EXPECT_EQ(CurrentProgram(), static_cast<GLint>(c.programs.back()));
        // Every pass uploads with its own program's modelview location, one upload per part.
        const std::size_t uploadsPerPass = static_cast<std::size_t>(SceneParts().count);
        ASSERT_EQ(spy.log.matrices.size(), uploadsPerPass * c.programs.size());
        for (std::size_t k = 0; k < spy.log.matrices.size(); ++k) {
            // The log is flat, so integer division finds the pass. With five parts, upload 7 would
            // give 7 / 5 = 1, the second pass.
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
        // At n = 4 a floor strip has 10 indices, so its four draws start at bytes 0, 40, 80 and
        // 120. A surface strip has 9 indices and starts 36 bytes after the previous one.
        const Expected meshes[] = {{floorVao, 2 * n + 2, static_cast<std::uintptr_t>(8 * (n + 1))},
                                   {surfaceVao, 2 * n + 1, static_cast<std::uintptr_t>(4 * (2 * n + 1))}};
        for (const Expected& e : meshes) {
            std::vector<std::uintptr_t> offsets;
            for (const DrawCall& d : spy.log.draws) {
                // Draws are told apart by the vertex array bound at the time, so other objects
                // drawn in between do not disturb the list of offsets.
                if (d.vao == e.vao) {
                    EXPECT_EQ(d.mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
                    EXPECT_EQ(d.type, static_cast<GLenum>(GL_UNSIGNED_INT));
                    EXPECT_EQ(d.count, e.count);
                    offsets.push_back(d.offset);
                }
            }
            ASSERT_EQ(offsets.size(), static_cast<std::size_t>(n)) << "vao " << e.vao;
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(offsets[static_cast<std::size_t>(i)], e.stride * static_cast<std::uintptr_t>(i));
            }
        }
        std::size_t figureDraws = 0;
        for (const DrawCall& d : spy.log.draws) {
            // Whatever uses neither of the two vertex arrays counts as the figure, so a stray
            // extra draw would break the equality below.
            figureDraws += (d.vao != floorVao && d.vao != surfaceVao) ? 1 : 0;
        }
        std::size_t figureParts = 0;
        for (const ScenePart& part : SceneParts()) {
            figureParts += part.group == SceneGroup::Figure ? 1 : 0;
        }
        EXPECT_EQ(figureDraws, figureParts) << "one draw of each part of the figure";
    }
}

// The parts in the order a pass draws them: the ground's, then the figure's.
std::vector<const ScenePart*> PartsInDrawingOrder() {
    // Tests use an index in this list as an index into the recorded uploads, so it has to follow
    // the renderer's order: by group, and within a group as in the table.
    std::vector<const ScenePart*> parts;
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
    // The colour of the previous part, null before the first so that the first part always expects
    // one. Constant attribute values belong to the GL context and not to a vertex array, so a
    // colour carries over to the next part.
    const Color* last = nullptr;
    for (const ScenePart* part : PartsInDrawingOrder()) {
        if (part->mesh == FindScenePart("floor")->mesh) {
            expected.push_back({normalAttribLoc, 0.0f, 1.0f, 0.0f});  // the floor has no normal array
        }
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
    // Paused, so the phase is still 0.25 when PartModelview is called after the frame. A running
    // animation would have moved on and the matrices would differ.
    animRunning = false;
    animPhase = 0.25;
    GlSpy spy;
    RenderFrame();
    const std::vector<MatrixUpload>& u = spy.log.matrices;
    const std::vector<const ScenePart*> parts = PartsInDrawingOrder();
    ASSERT_EQ(u.size(), parts.size());
    // There is one upload per part in drawing order, so a part's position in the list is also the
    // position of its matrix in the log.
    const auto uploadOf = [&parts](const char* name) {
        return static_cast<std::size_t>(std::find(parts.begin(), parts.end(), FindScenePart(name)) - parts.begin());
    };
    EXPECT_EQ(u[uploadOf("floor")].m, FloatColumns(viewMatrix)) << "the floor's modelview is the view itself";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // Checks that the right matrix reaches the right draw. The placements below check the
        // matrices themselves against fixed world positions.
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
    // The angle is 30 degrees, so s is 0.5 and c about 0.866. The first cylinder's top moves from
    // x = -2.5 to -1.5 at height about 3.732; the second leans the other way, to x = -3.5.
    const double s = std::sin(0.5235987755982988);
    // An object's origin reveals its translation, and a point one unit along an axis reveals scale
    // and rotation. At phase 0.25 the sphere is a quarter turn round its circle of radius 1.8, so
    // its local z points along world x.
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
        // An upload holds view times model, so the world position is taken through the view as
        // well and both are compared in eye space.
        const std::array<double, 3> got = Apply(u[p.upload].m, p.local[0], p.local[1], p.local[2]);
        const std::array<double, 3> want = ApplyView(p.world[0], p.world[1], p.world[2]);
        for (int k = 0; k < 3; ++k) {
            // The uploads are floats, so the results carry rounding errors far above double
            // precision.
            EXPECT_NEAR(got[static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)], 2e-5)
                << p.what << " axis " << k;
        }
    }
}

TEST_F(SceneTest, AnimationAdvancesOncePerDrawnScene) {
    struct Case {
        const char* name;
        int mode;
        bool running, singleStep;
        // Phase and step before the frame. The expected phase is written as step plus phase, in
        // the order that reproduces the rounding exactly.
        double phase, step;
        double phaseAfter;
        bool runningAfter;
    };
    // Mode 2 advances in both of its passes, 0.5 to 0.52, but a single step clears the running
    // flag in the first pass and the second stands still. Wrapping drops the whole part: 0.5 + 1.7
    // = 2.2 becomes 0.2, not 1.2.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five variables are set each time, since the frame of the previous case has changed
        // some of them.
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
    EXPECT_EQ(animPhase, 0.01);
    Press(GLFW_KEY_S);
    // The first frame takes the step and stops the animation; the second shows that the phase then
    // holds at 0.02.
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(animPhase, 0.01 + 0.01);
    EXPECT_FALSE(animRunning);
    Press(GLFW_KEY_S);
    RenderFrame();
    EXPECT_EQ(animPhase, 0.01 + (0.01 + 0.01));
    // R leaves single-step mode, so both frames that follow advance, from 0.03 to 0.05.
    Press(GLFW_KEY_R);
    RenderFrame();
    RenderFrame();
    EXPECT_TRUE(animRunning);
    EXPECT_EQ(animPhase, 0.01 + (0.01 + (0.01 + (0.01 + 0.01))));
}

TEST_F(SceneTest, NoGlErrorFromSetupThroughEveryModeAndKey) {
    const std::string out = StdoutOf([] {
        for (int mode = 0; mode < 3; ++mode) {
            normalMode = mode;
            // Drawing before each press covers the four combinations of wireframe and culling, and
            // the last press brings both back to where they began.
            for (int key : {GLFW_KEY_W, GLFW_KEY_C, GLFW_KEY_W, GLFW_KEY_C}) {
                RenderFrame();
                Press(key);
            }
            // Resolution goes from 4 to 5 and then down to 3 in the first round. Later rounds go
            // 3, 4, 3 and press M once more at the lower limit, so a clamped rebuild is drawn too.
            Press(GLFW_KEY_M, GLFW_MOD_SHIFT);
            RenderFrame();
            Press(GLFW_KEY_M);
            Press(GLFW_KEY_M);
            RenderFrame();
        }
    });
    EXPECT_EQ(out, "");
    // Catches an error still waiting in GL that no output reported.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
