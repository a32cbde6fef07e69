// The frame inspector on a real GL (Mesa): its draw list against the draw
// calls the frame makes, its picks against the frame's pixels and the ID
// pass, the frame drawn up to a draw, the animation held while inspecting,
// and the GL state it leaves. Each test runs in a process of its own, right
// after the Lab's start-up, with the headless run's options or in inspect
// mode as F2 starts it.
#include "AppState.h"
#include "Camera.h"
#include "GlCallSpy.h"
#include "IdPass.h"
#include "InspectJson.h"
#include "Inspector.h"
#include "InspectorPanel.h"
#include "LabApp.h"
#include "LabInput.h"
#include "LabOptions.h"
#include "LabTestSupport.h"
#include "LabWindow.h"
#include "Overlay.h"
#include "PartShades.h"
#include "SceneParts.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- the draw calls made, in order ----

struct SpiedDraw {
    GLuint vao;
    GLuint program;
    GLenum mode;
    GLsizei count;
    GLenum type;
    std::uintptr_t offset;
    float modelview[16];  // the last matrix uploaded before it
};

// The draws of a spied log in order, each with the program in use and the
// last matrix uploaded before it.
std::vector<SpiedDraw> DrawsInOrder(const GlCallLog& log) {
    std::vector<SpiedDraw> draws;
    std::size_t next[glCallKindCount] = {};
    GLuint program = 0;
    const float* modelview = nullptr;
    for (GlCallKind kind : log.order) {
        const std::size_t i = next[static_cast<int>(kind)]++;
        if (kind == GlCallKind::UseProgram) {
            program = log.programs[i];
        } else if (kind == GlCallKind::UniformMatrix4fv) {
            modelview = log.matrices[i].m.data();
        } else if (kind == GlCallKind::DrawElements) {
            const DrawCall& d = log.draws[i];
            SpiedDraw s{d.vao, program, d.mode, d.count, d.type, d.offset, {}};
            if (modelview != nullptr) {
                std::copy_n(modelview, 16, s.modelview);
            }
            draws.push_back(s);
        }
    }
    return draws;
}

GLuint Bound(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

using Image = std::vector<unsigned char>;  // RGB, top row first

// A Lab started as main starts it for a headless run with these arguments,
// a picture's file and --no-overlay added; null when it did not start.
GLFWwindow* StartHeadless(std::vector<std::string> args, std::string& picture) {
    picture = MakeTempDir() + "/picture.png";
    args.insert(args.begin(), {"--screenshot", picture, "--no-overlay"});
    return StartLabWith(args);
}

// The rest of the headless run, its JSON document into `document`; its exit status.
int RunHeadlessInto(GLFWwindow* window, std::string& document) {
    std::FILE* out = std::tmpfile();
    testing::internal::CaptureStdout();
    const int status = RunHeadless(window, StartedOptions(), out);
    testing::internal::GetCapturedStdout();
    std::rewind(out);
    document.clear();
    for (int c; (c = std::fgetc(out)) != EOF;) {
        document.push_back(static_cast<char>(c));
    }
    std::fclose(out);
    return status;
}

int RunHeadlessWith(const std::vector<std::string>& args, std::string& document, std::string& picture) {
    GLFWwindow* window = StartHeadless(args, picture);
    return window != nullptr ? RunHeadlessInto(window, document) : -1;
}

// A Lab drawing its 800x600 scene offscreen, as the headless picture does,
// with these keys pressed and one frame drawn.
GLFWwindow* StartOffscreenLab(const std::string& keys) {
    GLFWwindow* window = StartLabWith({"--screenshot", MakeTempDir() + "/unused.png", "--no-overlay"});
    if (window == nullptr || !DrawOffscreen(window, 800, 600)) {
        return nullptr;
    }
    PressKeys(window, keys);
    LabFrame();
    return window;
}

const char* PartName(int part) { return part >= 0 && part < SceneParts().count ? SceneParts()[part].name : "-"; }

int Occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++n;
    }
    return n;
}

// ---- the draw list ----

struct DrawListCase {
    const char* name;
    const char* keys;
    std::vector<ScenePass> passes;  // the frame's, in order
};

// What the frame just drawn should have drawn, from the tables in use: each
// part of a pass draws its mesh once, and each draw of a mesh makes the same
// calls, those the frame counted for the mesh (drawsThisFrame) shared among
// its part-draws.
std::map<std::string, int> TableDrawsPerPartAndPass(const std::vector<ScenePass>& passes) {
    std::map<const SceneMesh*, int> partDraws;
    for (const ScenePass pass : passes) {
        for (const ScenePart& part : SceneParts()) {
            partDraws[part.mesh] += (part.passes & pass) != 0 ? 1 : 0;
        }
    }
    std::map<std::string, int> expected;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        for (const ScenePart& part : SceneParts()) {
            const int uses = partDraws[part.mesh];
            if ((part.passes & passes[i]) == 0 || uses == 0) {
                continue;
            }
            EXPECT_EQ(*part.mesh->drawsThisFrame % uses, 0) << part.mesh->name << ": its draws differ in calls";
            expected[std::string(part.name) + " pass " + std::to_string(i + 1)] = *part.mesh->drawsThisFrame / uses;
        }
    }
    return expected;
}

void PrintTo(const DrawListCase& c, std::ostream* out) { *out << c.name; }

class InspectorDrawList : public testing::TestWithParam<DrawListCase> {};

// --list-draws: one record per glDrawElements of the last frame, in order,
// with the vertex array, program, arguments and modelview of the call itself,
// and the draws of each part those the scene's table makes.
TEST_P(InspectorDrawList, IsTheCallsTheFrameMade) {
    const DrawListCase& c = GetParam();
    std::string document;
    std::string picture;
    std::vector<SpiedDraw> calls;
    GLFWwindow* window = StartHeadless({"--list-draws", "--keys", c.keys}, picture);
    ASSERT_NE(window, nullptr);
    int status = 0;
    {
        GlSpy spy;  // once GLEW has its entry points
        status = RunHeadlessInto(window, document);
        calls = DrawsInOrder(spy.log);
    }
    ASSERT_EQ(status, 0);
    const DrawList& list = LastDrawList();
    ASSERT_EQ(list.draws.size(), calls.size()) << "one frame's draws, and nothing drawn but the frame";

    std::map<std::string, int> perPart;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const DrawRecord& r = list.draws[k];
        const SpiedDraw& s = calls[k];
        SCOPED_TRACE(testing::Message() << "draw " << k + 1 << ", " << PartName(r.part));
        EXPECT_EQ(r.vao, s.vao);
        EXPECT_EQ(r.program, s.program);
        EXPECT_EQ(r.mode, s.mode);
        EXPECT_EQ(r.count, s.count);
        EXPECT_EQ(r.type, s.type);
        EXPECT_EQ(r.offset, s.offset);
        EXPECT_TRUE(std::equal(std::begin(r.modelview), std::end(r.modelview), std::begin(s.modelview)));
        EXPECT_EQ(r.program, r.pass == plainPass ? programPlain : programNormals);
        EXPECT_EQ(r.culling, cullBackFacesOn);
        EXPECT_EQ(r.wireframe, wireframeOn);
        ASSERT_GE(r.part, 0);
        ++perPart[std::string(PartName(r.part)) + " pass " + std::to_string(r.passNumber)];
    }
    const std::map<std::string, int> expected = TableDrawsPerPartAndPass(c.passes);
    EXPECT_EQ(perPart, expected);
    const float* p = list.projection;
    float uploaded[16];
    glGetUniformfv(programPlain, projMatLocPlain, uploaded);
    EXPECT_TRUE(std::equal(p, p + 16, uploaded)) << "the projection the programs have";
    EXPECT_EQ(list.viewport.width, 800);
    EXPECT_EQ(list.viewport.height, 600);

    // The document lists the same draws.
    EXPECT_EQ(document.front(), '[');
    EXPECT_EQ(Occurrences(document, "{\"draw\": "), static_cast<int>(calls.size()));
    for (const ScenePart& part : SceneParts()) {
        int draws = 0;
        for (std::size_t i = 0; i < c.passes.size(); ++i) {
            const auto found = expected.find(std::string(part.name) + " pass " + std::to_string(i + 1));
            draws += found != expected.end() ? found->second : 0;
        }
        EXPECT_EQ(Occurrences(document, "\"part\": \"" + std::string(part.name) + "\""), draws) << part.name;
    }
}

INSTANTIATE_TEST_SUITE_P(NormalModes, InspectorDrawList,
                         testing::Values(DrawListCase{"PlainAtResolution4", "", {plainPass}},
                                         DrawListCase{"NormalsAndEdgesAtResolution6", "n M M", {normalsPass}},
                                         DrawListCase{"NormalsUnderTheSceneTwoPasses", "n n w c",
                                                      {normalsPass, plainPass}}),
                         [](const testing::TestParamInfo<DrawListCase>& info) { return info.param.name; });

// ---- the frame up to a draw ----

// The steps are taken on a scene of two parts of their own, so that their
// draw numbers are known: the program's floor mesh (a strip a resolution
// step: 4 draws) and its sphere mesh (1 draw) above it.
constexpr int floorDrawsAtResolution4 = 4;
constexpr int twoPartDraws = floorDrawsAtResolution4 + 1;

const SceneMesh* ProgramMesh(const char* name) {
    for (const SceneMesh* mesh : SceneMeshes()) {
        if (std::string(mesh->name) == name) {
            return mesh;
        }
    }
    return nullptr;
}

void PlaceAboveTheCentre(MatR4& m) { m.PostTranslate(0, 3, 0); }

// Before the Lab's start-up: the scene is drawn from these two parts.
void UseTwoPartScene() {
    static ScenePart parts[2];
    parts[0] = {"floor", ProgramMesh("floor"), {1.0f, 0.4f, 0.4f}, nullptr, SceneGroup::Ground, everyPass};
    parts[1] = {"ball", ProgramMesh("sphere"), {0.6f, 0.4f, 1.0f}, PlaceAboveTheCentre, SceneGroup::Figure, everyPass};
    ASSERT_NE(parts[0].mesh, nullptr);
    ASSERT_NE(parts[1].mesh, nullptr);
    UseSceneTables({parts, 2}, SceneMeshes());
}

// The draws of the chosen frame's first part, and of all its parts.
int FirstPartDraws() {
    const std::vector<DrawRecord>& draws = LastDrawList().draws;
    int n = 0;
    while (n < static_cast<int>(draws.size()) && draws[static_cast<std::size_t>(n)].part == draws[0].part) {
        ++n;
    }
    return n;
}
int AllDraws() { return static_cast<int>(LastDrawList().draws.size()); }

class InspectorSteps : public testing::TestWithParam<int> {};

// --draws K (filled, still): the picture of the frame's first K draws. K = 0
// is the clear, the floor's draws alone show nothing but floor, and all of
// them are the frame itself, byte for byte (drawn again without inspecting).
TEST_P(InspectorSteps, ShowTheFrameUpToTheDraw) {
    const int k = GetParam();
    std::string document;
    std::string path;
    UseTwoPartScene();
    ASSERT_EQ(RunHeadlessWith({"--draws", std::to_string(k), "--keys", "w r"}, document, path), 0);
    ASSERT_EQ(AllDraws(), twoPartDraws);
    int width = 0;
    int height = 0;
    Image stepped;
    ASSERT_TRUE(ReadPngRgb(path, width, height, stepped));
    ASSERT_EQ(width, 800);
    LabFrame();  // the same frame, the animation paused, not inspected
    const Image frame = ReadPixelsTopDown(800, 600);

    std::size_t drawn = 0;
    std::size_t floor = 0;
    for (std::size_t pixel = 0; pixel < 800u * 600u; ++pixel) {
        const bool black = stepped[3 * pixel] == 0 && stepped[3 * pixel + 1] == 0 && stepped[3 * pixel + 2] == 0;
        drawn += black ? 0 : 1;
        floor += ShowsPart("floor", stepped.data(), pixel) ? 1 : 0;
    }
    if (k == 0) {
        EXPECT_EQ(drawn, 0u) << "the clear alone";
    } else if (k == floorDrawsAtResolution4) {
        EXPECT_EQ(floor, drawn) << "a pixel that is not the floor's";
        EXPECT_GT(floor, 20000u);
    } else if (k == twoPartDraws) {
        EXPECT_TRUE(stepped == frame) << "all the draws are not the frame";
    }
    if (k < twoPartDraws) {
        EXPECT_FALSE(stepped == frame) << "draws left out left nothing out";
    }
}

INSTANTIATE_TEST_SUITE_P(UpToDraw, InspectorSteps,
                         testing::Values(0, floorDrawsAtResolution4 - 1, floorDrawsAtResolution4, twoPartDraws),
                         [](const testing::TestParamInfo<int>& info) { return "K" + std::to_string(info.param); });

// More draws than the frame made: nothing is written.
TEST(InspectorSteps, BeyondTheFramesDrawsWriteNothing) {
    std::string document;
    std::string path;
    UseTwoPartScene();
    testing::internal::CaptureStderr();
    const int status = RunHeadlessWith({"--draws", std::to_string(twoPartDraws + 1)}, document, path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "KelmiraLab: --draws 6: the last frame made 5 draw calls; nothing written\n");
    FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(file, nullptr);
    if (file != nullptr) {
        std::fclose(file);
    }
}

// ---- picks ----

// A pixel centre counts as inside when it lies within this distance of the
// triangle, in pixels: the GPU snaps the corners to 1/256 of a pixel.
constexpr double insideTolerance = 1.0 / 64;

// How far outside the triangle the centre lies (0 inside), in pixels.
double DistanceOutside(const PickResult& p) {
    double worst = 0;
    for (int i = 0; i < 3; ++i) {
        const VertexStages& a = p.vertices[(i + 1) % 3];
        const VertexStages& b = p.vertices[(i + 2) % 3];
        const double edge = std::hypot(b.window[0] - a.window[0], b.window[1] - a.window[1]);
        // weight i times the triangle's height over edge i
        const double distance = p.weights.weights[i] * std::fabs(p.windowArea2) / edge;
        worst = std::max(worst, -distance);
    }
    return worst;
}

// The normals' lines (Kelmira.glsl's normalColor).
constexpr Color normalsYellow = {1.0f, 1.0f, 0.0f};

// The depth buffer's precision: one step of a buffer of this many bits.
double DepthStep(int bits) { return std::ldexp(1.0, -bits); }

struct PickCase {
    const char* name;
    std::string keys;
};

void PrintTo(const PickCase& c, std::ostream* out) { *out << c.name << " after \"" << c.keys << "\""; }

class InspectorPick : public testing::TestWithParam<PickCase> {};

// Pixels all over the scene, each picked in inspect mode as a click would:
// the part the ID pass finds is the one whose colour the frame shows there
// (nothing on the background), the pixel's centre lies inside its triangle's
// window coordinates, ndc is clip over w, the window coordinates are the
// viewport's mapping of ndc, and the depth computed on the CPU is the depth
// the frame wrote, within the depth buffer's precision.
TEST_P(InspectorPick, AgreesWithTheFrameAndItsTriangle) {
    const PickCase& c = GetParam();
    GLFWwindow* window = StartOffscreenLab(std::string("r ") + c.keys);  // still, so each frame is the same
    ASSERT_NE(window, nullptr);
    const Image frame = ReadPixelsTopDown(800, 600);
    PressKey(window, GLFW_KEY_F2);
    ASSERT_TRUE(InspectMode());

    int triangles = 0;
    int background = 0;
    double worstDepth = 0;  // in depth buffer steps
    double worstTolerance = 0;
    std::vector<double> tolerances;
    double worstOutside = 0;
    // Every drawn pixel of a fine grid, and the background on a coarse one.
    for (int y = 7; y < 600; y += 13) {
        for (int x = 5; x < 800; x += 11) {
            const std::size_t at = static_cast<std::size_t>(599 - y) * 800u + static_cast<std::size_t>(x);
            const bool drawn = frame[3 * at] + frame[3 * at + 1] + frame[3 * at + 2] > 0;
            if (!drawn && (x % 44 != 5 || y % 52 != 7)) {
                continue;
            }
            PickAt(x, y);
            LabFrame();
            const PickResult* p = LastPick();
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->pixelX, x);
            ASSERT_EQ(p->pixelY, y);
            const std::size_t pixel = static_cast<std::size_t>(599 - y) * 800u + static_cast<std::size_t>(x);
            const PixelId id = ReadPixelId(x, y);
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y << ": " << PartName(p->part));
            ASSERT_EQ(p->draw, id.draw);
            // A normal's line (mode 2) lies before the triangle it stands on, or before the background.
            const bool normalLine =
                IsShadeOf(normalsYellow, frame[3 * pixel], frame[3 * pixel + 1], frame[3 * pixel + 2]);
            if (p->draw == 0) {
                ++background;
                if (!normalLine) {
                    EXPECT_EQ(frame[3 * pixel] + frame[3 * pixel + 1] + frame[3 * pixel + 2], 0)
                        << "not the background";
                    EXPECT_EQ(p->bufferDepth, 1.0);
                }
                continue;
            }
            ++triangles;
            EXPECT_EQ(p->part, id.part);
            EXPECT_EQ(p->primitive, id.primitive);
            const DrawRecord& d = LastDrawList().draws[static_cast<std::size_t>(p->draw - 1)];
            EXPECT_EQ(p->part, d.part);
            EXPECT_EQ(d.pass, plainPass) << "the normals' lines are not triangles to pick";
            EXPECT_TRUE(normalLine || ShowsPart(PartName(p->part), frame.data(), pixel))
                << "the frame shows another colour";
            EXPECT_LT(p->triangle, SceneParts()[p->part].mesh->size().triangles);
            for (const VertexStages& v : p->vertices) {
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(v.ndc[i], v.clip[i] / v.clip[3]);
                }
                EXPECT_EQ(v.window[0], (v.ndc[0] + 1.0) * 0.5 * 800);
                EXPECT_EQ(v.window[1], (v.ndc[1] + 1.0) * 0.5 * 600);
                EXPECT_EQ(v.window[2], (v.ndc[2] + 1.0) * 0.5);
            }
            EXPECT_GT(p->windowArea2, 0) << "culling is on: a back face was picked";
            // The normals as the buffers hold them: the floor has a constant one.
            EXPECT_EQ(p->hasNormals, std::string(PartName(p->part)) != "floor");
            for (int i = 0; p->hasNormals && i < 3; ++i) {
                EXPECT_NEAR(std::hypot(p->normals[i][0], p->normals[i][1], p->normals[i][2]), 1, 1e-6);
                EXPECT_NEAR(std::hypot(p->eyeNormals[i][0], p->eyeNormals[i][1], p->eyeNormals[i][2]), 1, 1e-12);
            }
            worstOutside = std::max(worstOutside, DistanceOutside(*p));
            if (!normalLine) {
                const double difference = std::fabs(p->weights.depth - p->bufferDepth);
                EXPECT_LE(difference, p->depthTolerance);
                worstDepth = std::max(worstDepth, difference / DepthStep(p->depthBits));
                worstTolerance = std::max(worstTolerance, p->depthTolerance / DepthStep(p->depthBits));
                tolerances.push_back(p->depthTolerance / DepthStep(p->depthBits));
            }
            EXPECT_EQ(p->depthBits, 24);
        }
    }
    EXPECT_LE(worstOutside, insideTolerance) << "pixels from their triangle";
    EXPECT_GT(triangles, 20);
    EXPECT_GT(background, 20);
    // The bound is a worst case; a wide one everywhere would tell no wrong depth.
    std::sort(tolerances.begin(), tolerances.end());
    EXPECT_LE(tolerances[tolerances.size() * 9 / 10], 64.0) << "depth buffer steps";
    std::printf("tolerance steps: median %.3g, 90%% %.3g, 99%% %.3g\n", tolerances[tolerances.size() / 2],
                tolerances[tolerances.size() * 9 / 10], tolerances[tolerances.size() * 99 / 100]);
    std::printf(
        "picked %d triangles and %d background pixels; worst: %.3g px outside, depth %.3g steps off "
        "(tolerance up to %.3g steps)\n",
        triangles, background, worstOutside, worstDepth, worstTolerance);
}

INSTANTIATE_TEST_SUITE_P(Views, InspectorPick,
                         testing::Values(PickCase{"StartView", "w"},
                                         PickCase{"FinerMeshesFromAbove", "w M M M M " + Repeated("Up", 40)},
                                         PickCase{"TurnedUnderTheNormals", "w n n M " + Repeated("Left", 70)}),
                         [](const testing::TestParamInfo<PickCase>& info) { return info.param.name; });

// From below the floor (filled) the floor and the surface turn their backs to
// the eye. With culling on they are culled and cannot be picked: a pixel where
// the floor lies before a cylinder finds the cylinder behind it, and with
// culling off it finds the floor, a clockwise triangle in the window.
TEST(InspectorPick, ThroughACulledFaceFindsWhatLiesBehindIt) {
    GLFWwindow* window = StartOffscreenLab("w r " + Repeated("Down", 120));
    ASSERT_NE(window, nullptr);
    // The part maps, as --part-map has them drawn, with culling on and off.
    FrameInspection partMap;
    partMap.record = true;
    partMap.idPass = true;
    InspectNextFrame(partMap);
    LabFrame();
    std::vector<unsigned char> culled;
    std::vector<unsigned char> unculled;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(LastPartMap(culled, width, height));
    PressKey(window, GLFW_KEY_C);
    ASSERT_FALSE(cullBackFacesOn);
    InspectNextFrame(partMap);
    LabFrame();
    ASSERT_TRUE(LastPartMap(unculled, width, height));
    PressKey(window, GLFW_KEY_F2);
    ASSERT_EQ(width * height, 800 * 600);

    const int floor = static_cast<int>(FindScenePart("floor") - SceneParts().begin());
    const int cylinder = static_cast<int>(FindScenePart("first cylinder") - SceneParts().begin());
    int found = -1;
    std::size_t floorPixelsCulled = 0;
    for (std::size_t i = 0; i < culled.size(); ++i) {
        floorPixelsCulled += culled[i] == floor + 1 ? 1 : 0;
        if (found < 0 && unculled[i] == floor + 1 && culled[i] == cylinder + 1) {
            found = static_cast<int>(i);
        }
    }
    EXPECT_EQ(floorPixelsCulled, 0u) << "a culled floor shows";
    ASSERT_GE(found, 0) << "no pixel where the floor lies before the first cylinder";
    const int x = found % 800;
    const int y = found / 800;  // the part map's rows run up, as GL's

    PickAt(x, y);
    LabFrame();  // culling off
    ASSERT_NE(LastPick(), nullptr);
    EXPECT_EQ(LastPick()->part, floor);
    EXPECT_LT(LastPick()->windowArea2, 0) << "the floor from below runs clockwise";
    EXPECT_TRUE(LastPick()->weights.inside || DistanceOutside(*LastPick()) <= insideTolerance);

    PressKey(window, GLFW_KEY_C);
    LabFrame();  // culling on
    EXPECT_EQ(LastPick()->part, cylinder) << "what lies behind the culled floor";
    EXPECT_GT(LastPick()->windowArea2, 0);
}

// --inspect with a list: every pixel from the one frame, each the very
// document a click on it gives (the pixel's ID pass alone), in the list's
// order: the background, the floor (no normals in its buffers), the figure
// in mode 2, a pixel twice, the corners of the picture.
TEST(InspectorPick, AListIsEachPixelAsPickedAlone) {
    std::vector<std::pair<int, int>> pixels = {{0, 0}, {799, 599}, {400, 450}, {400, 450}, {5, 590}};
    for (int y = 30; y < 600; y += 57) {
        for (int x = 20; x < 800; x += 71) {
            pixels.push_back({x, y});
        }
    }
    std::string list;
    for (const auto& [x, y] : pixels) {
        list += (list.empty() ? "" : ";") + std::to_string(x) + "," + std::to_string(y);
    }
    std::string document;
    std::string picture;
    GLFWwindow* window = StartHeadless({"--inspect", list, "--keys", "w r n n M"}, picture);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(RunHeadlessInto(window, document), 0);

    PressKey(window, GLFW_KEY_F2);  // the same frame again, the animation held
    std::string alone = "[";
    int background = 0;
    int withNormals = 0;
    int without = 0;
    for (const auto& [x, y] : pixels) {
        PickAt(x, 599 - y);
        LabFrame();
        ASSERT_NE(LastPick(), nullptr);
        const bool hit = LastPick()->draw > 0;
        background += hit ? 0 : 1;
        withNormals += hit && LastPick()->hasNormals ? 1 : 0;
        without += hit && !LastPick()->hasNormals ? 1 : 0;
        std::FILE* out = std::tmpfile();
        WritePickJson(out, *LastPick(), x, y, SceneParts());
        std::rewind(out);
        std::string one;
        for (int c; (c = std::fgetc(out)) != EOF;) {
            one.push_back(static_cast<char>(c));
        }
        std::fclose(out);
        one.pop_back();  // the document's line feed
        alone += (alone.size() > 1 ? ", " : "") + one;
    }
    alone += "]\n";
    EXPECT_EQ(document, alone);
    EXPECT_GE(background, 5);
    EXPECT_GE(withNormals, 5);
    EXPECT_GE(without, 2) << "the floor";
}

// ---- inspect mode ----

// While inspecting, every frame is the same frame: the animation's phase is
// held (in mode 2 too, where each pass steps it), the pictures are equal, and
// they are the frame drawn without stepping. Leaving inspect mode, the
// animation goes on from the frame that was held.
TEST(InspectorMode, HoldsTheAnimation) {
    GLFWwindow* window = StartOffscreenLab("w n n");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(animRunning);
    PressKey(window, GLFW_KEY_F2);
    const double before = animPhase;
    LabFrame();
    const double held = animPhase;
    EXPECT_EQ(held, animStep + (animStep + before)) << "the held frame is one frame's step";
    const Image first = ReadPixelsTopDown(800, 600);
    for (int k = 0; k < 3; ++k) {
        LabFrame();
        EXPECT_EQ(animPhase, held) << "frame " << k;
    }
    ChooseDraw(3);
    LabFrame();
    EXPECT_EQ(animPhase, held);
    ChooseEveryDraw();
    LabFrame();
    const Image again = ReadPixelsTopDown(800, 600);
    EXPECT_TRUE(again == first) << "a held frame differs";

    PressKey(window, GLFW_KEY_F2);
    ASSERT_FALSE(InspectMode());
    LabFrame();
    EXPECT_EQ(animPhase, animStep + (animStep + held)) << "the animation goes on from the held frame";
}

std::size_t OutlinePixels(const Image& image, const float color[3]) {
    std::size_t n = 0;
    for (std::size_t p = 0; p + 2 < image.size(); p += 3) {
        n += image[p] == color[0] * 255 && image[p + 1] == color[1] * 255 && image[p + 2] == color[2] * 255 ? 1 : 0;
    }
    return n;
}

// Entering inspect mode, every draw is chosen and none is outlined; a draw
// chosen (the last included) is outlined in its own colour, and choosing
// every draw again takes the outline away.
TEST(InspectorMode, OutlinesTheDrawChosen) {
    GLFWwindow* window = StartOffscreenLab("w r");
    ASSERT_NE(window, nullptr);
    const Image frame = ReadPixelsTopDown(800, 600);
    PressKey(window, GLFW_KEY_F2);
    LabFrame();
    EXPECT_TRUE(ReadPixelsTopDown(800, 600) == frame) << "inspect mode changed the picture";
    for (const int k : {FirstPartDraws(), AllDraws()}) {
        ChooseDraw(k);
        LabFrame();
        EXPECT_GT(OutlinePixels(ReadPixelsTopDown(800, 600), stepOutlineColor), 100u) << "draw " << k;
    }
    EXPECT_TRUE(EveryDrawChosen());
    ChooseEveryDraw();
    LabFrame();
    EXPECT_TRUE(ReadPixelsTopDown(800, 600) == frame);
}

// A left click on the scene in inspect mode picks the pixel under it and
// does not turn the view; outside inspect mode Ctrl+click starts it and picks.
TEST(InspectorMode, AClickOnTheScenePicks) {
    GLFWwindow* window = StartOffscreenLab("w r");
    ASSERT_NE(window, nullptr);
    const MatR4 view = viewMatrix;
    MovePointer(window, 300.4, 250.6);
    LabMouseButtonCallback(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, GLFW_MOD_CONTROL);
    MovePointer(window, 340, 260);
    ReleaseLeft(window);
    EXPECT_TRUE(InspectMode()) << "Ctrl+click starts inspect mode";
    LabFrame();
    ASSERT_NE(LastPick(), nullptr);
    EXPECT_EQ(LastPick()->pixelX, 300);
    EXPECT_EQ(LastPick()->pixelY, 599 - 250);
    EXPECT_TRUE(std::equal(std::begin(view.m), std::end(view.m), std::begin(viewMatrix.m))) << "the view turned";

    MovePointer(window, 500, 100);
    PressLeft(window);
    ReleaseLeft(window);
    LabFrame();
    EXPECT_EQ(LastPick()->pixelX, 500);
    EXPECT_EQ(LastPick()->pixelY, 499);

    PressKey(window, GLFW_KEY_F2);
    EXPECT_FALSE(InspectMode());
    EXPECT_EQ(LastPick(), nullptr) << "leaving inspect mode forgets the pick";
    MovePointer(window, 450, 200);
    PressLeft(window);
    MovePointer(window, 470, 200);
    ReleaseLeft(window);
    EXPECT_FALSE(InspectMode()) << "a plain click outside inspect mode drags";
    EXPECT_FALSE(std::equal(std::begin(view.m), std::end(view.m), std::begin(viewMatrix.m)));
}

// The state the keys and controls see after an inspected frame (the program
// in use, culling, polygon mode, buffers...) is the state after the same
// frame not inspected, and so are the bindings the next frame starts from.
TEST(InspectorMode, LeavesTheGlStateAsTheFrameLeftIt) {
    GLFWwindow* window = StartOffscreenLab("w r n n");
    ASSERT_NE(window, nullptr);
    LabFrame();
    const LabState plain = CurrentLabState();
    const GLuint framebuffer = Bound(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLuint vao = Bound(GL_VERTEX_ARRAY_BINDING);
    PressKey(window, GLFW_KEY_F2);
    LabFrame();
    PickAt(420, 200);
    ChooseDraw(5);
    LabFrame();
    ASSERT_NE(LastPick(), nullptr);
    ASSERT_EQ(ChosenDraw(), 5);
    EXPECT_EQ(CurrentLabState(), plain);
    EXPECT_EQ(Bound(GL_DRAW_FRAMEBUFFER_BINDING), framebuffer);
    EXPECT_EQ(Bound(GL_READ_FRAMEBUFFER_BINDING), framebuffer);
    EXPECT_EQ(Bound(GL_VERTEX_ARRAY_BINDING), vao);
    EXPECT_FALSE(glIsEnabled(GL_RASTERIZER_DISCARD));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// F2 opens the inspector panel in the column, over no other panel and never
// over the scene; its buttons step the chosen draw.
TEST(InspectorMode, ThePanelChoosesTheDraw) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    PressKey(window, GLFW_KEY_F2);
    LabFrame();
    LabFrame();  // laid out open
    const OverlayRect panel = OverlayPanelRect(OverlayPanel::Inspector);
    EXPECT_GE(panel.x0, 800.0f);
    EXPECT_GT(panel.y1 - panel.y0, 200.0f) << "opened";
    for (int c = 0; c < inspectorControlCount; ++c) {
        const OverlayRect r = InspectorControlRect(static_cast<InspectorControl>(c));
        EXPECT_TRUE(r.x0 >= panel.x0 && r.x1 <= panel.x1 && r.y0 >= panel.y0 && r.y1 <= panel.y1 && r.x1 > r.x0)
            << "control " << c;
    }
    const int all = AllDraws();
    ASSERT_GT(all, 2);
    ASSERT_EQ(ChosenDraw(), all);
    const auto click = [window](InspectorControl control) {
        const OverlayRect r = InspectorControlRect(control);
        MovePointer(window, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        LabFrame();
        PressLeft(window);
        LabFrame();
        ReleaseLeft(window);
        LabFrame();
    };
    click(InspectorControl::DrawDown);
    click(InspectorControl::DrawDown);
    EXPECT_EQ(ChosenDraw(), all - 2);
    click(InspectorControl::DrawUp);
    EXPECT_EQ(ChosenDraw(), all - 1);
    click(InspectorControl::InspectMode);
    EXPECT_FALSE(InspectMode());
}

}  // namespace
