// The Lab on a real GL (Mesa): its pictures, its overlay's controls and the
// mouse orbit (what the overlay shows against what the frame does is
// LabNumbersGlTest.cpp). Each test runs in a process of its own, right after
// the Lab's start-up.
#include "AppState.h"
#include "Camera.h"
#include "LabApp.h"
#include "LabOptions.h"
#include "LabTestSupport.h"
#include "MouseOrbit.h"
#include "Overlay.h"
#include "PartShades.h"
#include "SceneSetup.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Image = std::vector<unsigned char>;  // RGB, top row first

void PressKeys(GLFWwindow* window, const std::string& names) {
    std::vector<LabKey> keys;
    std::string error;
    ASSERT_TRUE(ParseKeyList(names, keys, error)) << error;
    for (const LabKey& k : keys) {
        PressKey(window, k.key, k.mods);
    }
}

std::string Repeated(const std::string& name, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += name + " ";
    }
    return text;
}

// The floor's colour, shaded.
bool FloorColoured(const Image& image, std::size_t pixel) { return ShowsPart("floor", image.data(), pixel); }

// ---- pictures ----

// 801 x 3 bytes per row is not a multiple of 4: with GL's default packing
// the rows would shear. The PNG must hold the frame exactly, top row first.
TEST(LabPicture, OddSizeComesOutUnshearedAndUpright) {
    const std::string path = MakeTempDir() + "/odd.png";
    GLFWwindow* window =
        StartLabWith({"--screenshot", path, "--size", "801x601", "--no-overlay", "--keys", "w", "--frames", "2"});
    ASSERT_NE(window, nullptr);
    testing::internal::CaptureStdout();
    const int status = RunHeadless(window, StartedOptions());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Kelmira Lab: picture written to " + path + " (801x601)\n"), std::string::npos) << out;

    const Image frame = ReadPixelsTopDown(801, 601);  // the offscreen framebuffer still holds it
    int width = 0;
    int height = 0;
    Image png;
    ASSERT_TRUE(ReadPngRgb(path, width, height, png)) << path;
    ASSERT_EQ(width, 801);
    ASSERT_EQ(height, 601);
    EXPECT_TRUE(png == frame) << "the PNG is not the frame as glReadPixels reads it";

    // Upright: black sky on top, the filled floor in the lower half only.
    const std::size_t half = 801u * 300u;
    std::size_t floorTop = 0;
    std::size_t floorBottom = 0;
    for (std::size_t p = 0; p < 801u * 601u; ++p) {
        (p < half ? floorTop : floorBottom) += FloorColoured(png, p) ? 1 : 0;
    }
    EXPECT_EQ(floorTop, 0u);
    EXPECT_GT(floorBottom, 20000u);
    EXPECT_TRUE(std::all_of(png.begin(), png.begin() + 801 * 3, [](unsigned char c) { return c == 0; }));
}

// The tolerance of the pixel test (tests/app/ScenePixelTest.cpp), against its references.
constexpr int channelTolerance = 48;
constexpr std::size_t maxDifferingPixels = 100;

std::size_t DifferingPixels(const Image& a, const Image& b) {
    std::size_t differing = 0;
    for (std::size_t p = 0; p + 2 < a.size(); p += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a[p + c]) - int(b[p + c])) > channelTolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

struct ReferenceCase {
    const char* reference;
    const char* keys;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.reference << " after \"" << c.keys << "\""; }

class LabReferencePicture : public testing::TestWithParam<ReferenceCase> {};

// With the overlay hidden, the Lab's headless picture is the program's picture.
TEST_P(LabReferencePicture, WithTheOverlayHiddenIsKelmirasPicture) {
    const ReferenceCase c = GetParam();
    const std::string path = MakeTempDir() + "/lab.png";
    GLFWwindow* window = StartLabWith({"--screenshot", path, "--no-overlay", "--keys", c.keys});
    ASSERT_NE(window, nullptr);
    // The references' state: resolution 4, the start view, paused at phase 0.125.
    animRunning = false;
    animPhase = 0.125;
    testing::internal::CaptureStdout();
    const int status = RunHeadless(window, StartedOptions());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);

    int width = 0;
    int height = 0;
    Image lab;
    Image reference;
    ASSERT_TRUE(ReadPngRgb(path, width, height, lab));
    ASSERT_TRUE(ReadPngRgb(std::string(KELMIRA_REFERENCE_DIR) + "/" + c.reference + ".png", width, height, reference));
    ASSERT_EQ(lab.size(), reference.size());
    EXPECT_LE(DifferingPixels(lab, reference), maxDifferingPixels) << c.reference;
}

INSTANTIATE_TEST_SUITE_P(NormalModes, LabReferencePicture,
                         testing::Values(ReferenceCase{"mode0_wire", ""}, ReferenceCase{"mode0_fill", "w"},
                                         ReferenceCase{"mode1_wire", "n"}, ReferenceCase{"mode1_fill", "n w"},
                                         ReferenceCase{"mode2_wire", "n n"}, ReferenceCase{"mode2_fill", "W N n"}),
                         [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.reference; });

// F1 and F12 through the window's key callback. The picture F12 takes and
// every frame after the overlay are the scene as it is without the overlay.
TEST(LabOverlay, LeavesTheSceneAsItWasAndF12TakesTheSceneAlone) {
    const std::string dir = MakeTempDir();
    GLFWwindow* window = StartLabWith({"--screenshot", dir + "/unused.png"});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(DrawOffscreen(window, 800, 600));
    ASSERT_EQ(chdir(dir.c_str()), 0);  // where F12 writes; the shaders are read already
    PressKeys(window, "w r");          // filled, and still
    ASSERT_TRUE(OverlayShown());

    PressKey(window, GLFW_KEY_F1);
    ASSERT_FALSE(OverlayShown());
    LabFrame();
    const Image alone = ReadPixelsTopDown(800, 600);

    PressKey(window, GLFW_KEY_F1);
    ASSERT_TRUE(OverlayShown());
    LabFrame();
    LabFrame();
    EXPECT_GT(DifferingPixels(ReadPixelsTopDown(800, 600), alone), 10000u) << "the overlay is drawn";

    PressKey(window, GLFW_KEY_F12);
    testing::internal::CaptureStdout();
    LabFrame();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string shot = dir + "/kelmira-lab-0001.png";
    EXPECT_EQ(out, "Kelmira Lab: picture written to " + shot + " (800x600)\n");
    int width = 0;
    int height = 0;
    Image png;
    ASSERT_TRUE(ReadPngRgb(shot, width, height, png));
    EXPECT_TRUE(png == alone) << "F12's picture holds the overlay or another scene";

    PressKey(window, GLFW_KEY_F1);
    LabFrame();
    EXPECT_TRUE(ReadPixelsTopDown(800, 600) == alone) << "the overlay changed how the scene draws";
}

// ---- controls and keys ----

struct ControlCase {
    const char* name;
    OverlayControl control;
    const char* keys;
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name << " as \"" << c.keys << "\""; }

class LabControl : public testing::TestWithParam<ControlCase> {};

// A click on the control and its key, each in a Lab of its own with the same
// frames, end in the same state, GL state and buffers included.
TEST_P(LabControl, ChangesTheStateExactlyAsItsKey) {
    const ControlCase c = GetParam();
    const auto framesThenKeys = [&c](const std::string& keys) {
        return [&c, keys](GLFWwindow* window) {
            LabFrame();
            LabFrame();
            for (int k = 0; k < framesPerClick; ++k) {
                LabFrame();
            }
            PressKeys(window, keys);
            LabFrame();
        };
    };
    LabState byKey{};
    LabState untouched{};
    ASSERT_TRUE(StateOfOtherLab({}, framesThenKeys(c.keys), byKey));
    ASSERT_TRUE(StateOfOtherLab({}, framesThenKeys(""), untouched));
    ASSERT_FALSE(byKey == untouched) << "the key " << c.keys << " changed nothing";

    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();  // laid out
    ClickControl(window, c.control);
    LabFrame();
    EXPECT_EQ(CurrentLabState(), byKey) << c.name;
}

INSTANTIATE_TEST_SUITE_P(EveryKeysControl, LabControl,
                         testing::Values(ControlCase{"ResolutionUp", OverlayControl::ResolutionUp, "M"},
                                         ControlCase{"ResolutionDown", OverlayControl::ResolutionDown, "m"},
                                         ControlCase{"NormalsAndEdges", OverlayControl::ModeEdges, "n"},
                                         ControlCase{"NormalsUnderTheScene", OverlayControl::ModeUnder, "n n"},
                                         ControlCase{"Culling", OverlayControl::Culling, "c"},
                                         ControlCase{"Wireframe", OverlayControl::Wireframe, "w"},
                                         ControlCase{"Pause", OverlayControl::RunPause, "r"},
                                         ControlCase{"SingleStep", OverlayControl::SingleStep, "s"},
                                         ControlCase{"Slower", OverlayControl::Slower, "f"},
                                         ControlCase{"Faster", OverlayControl::Faster, "F"},
                                         ControlCase{"AzimuthLeft", OverlayControl::AzimuthLeft, "Left"},
                                         ControlCase{"AzimuthRight", OverlayControl::AzimuthRight, "Right"},
                                         ControlCase{"ElevationDown", OverlayControl::ElevationDown, "Down"},
                                         ControlCase{"ElevationUp", OverlayControl::ElevationUp, "Up"}),
                         [](const testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

// The slider sets the resolution it is clicked at, as that many M presses do.
TEST(LabControl, ResolutionSliderActsAsThatManyMPresses) {
    LabState byClick{};
    ASSERT_TRUE(StateOfOtherLab(
        {},
        [](GLFWwindow* window) {
            LabFrame();
            LabFrame();
            ClickControl(window, OverlayControl::ResolutionSlider);
            LabFrame();
        },
        byClick));
    ASSERT_GT(byClick.meshResolution, 20) << "the slider's middle is about 41";

    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    for (int k = 0; k < 2 + framesPerClick; ++k) {
        LabFrame();
    }
    PressKeys(window, Repeated("M", byClick.meshResolution - 4));
    LabFrame();
    EXPECT_EQ(CurrentLabState(), byClick);
}

// While a text field of the overlay has the keys (Ctrl+click turns a slider
// into one), they do not reach the program; F1 stays the Lab's.
TEST(LabKeys, StayWithTheOverlayWhileItsTextFieldHasThem) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    LabKeyCallback(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    ClickControl(window, OverlayControl::ResolutionSlider);
    LabKeyCallback(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, 0);
    LabFrame();
    ASSERT_TRUE(OverlayWantsKeyboard());

    PressKey(window, GLFW_KEY_W);
    EXPECT_TRUE(wireframeOn) << "w reached the program while the overlay had the keys";
    PressKey(window, GLFW_KEY_F1);
    EXPECT_FALSE(OverlayShown());
    PressKey(window, GLFW_KEY_W);
    EXPECT_FALSE(wireframeOn) << "with the overlay hidden, w is the program's again";
}

// ---- mouse orbit ----

struct PointerEvent {
    enum Kind { Move, Press, Release } kind;
    double x = 0;
    double y = 0;
};

PointerEvent To(double x, double y) { return {PointerEvent::Move, x, y}; }
const PointerEvent press{PointerEvent::Press};
const PointerEvent release{PointerEvent::Release};

struct DragCase {
    const char* name;
    double startX, startY;  // where the pointer is for a frame first
    std::vector<PointerEvent> events;
    std::string keys;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class LabDrag : public testing::TestWithParam<DragCase> {};

// The drag and its arrow presses, each in a Lab of its own with the same
// frames, end in the same state.
TEST_P(LabDrag, TurnsTheViewExactlyAsTheArrowPresses) {
    const DragCase c = GetParam();
    LabState byKeys{};
    ASSERT_TRUE(StateOfOtherLab(
        {},
        [&c](GLFWwindow* window) {
            for (int k = 0; k < 3; ++k) {
                LabFrame();
            }
            PressKeys(window, c.keys);
            LabFrame();
        },
        byKeys));

    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    MovePointer(window, c.startX, c.startY);
    LabFrame();  // ImGui sees whether the pointer is over it
    for (const PointerEvent& e : c.events) {
        switch (e.kind) {
        case PointerEvent::Move:
            MovePointer(window, e.x, e.y);
            break;
        case PointerEvent::Press:
            PressLeft(window);
            break;
        case PointerEvent::Release:
            ReleaseLeft(window);
            break;
        }
    }
    LabFrame();
    EXPECT_EQ(CurrentLabState(), byKeys) << c.name;
}

// At 800x600 the overlay's windows leave x = 340..520 free from top to bottom.
std::vector<PointerEvent> LeftFrom500To(int x) {
    std::vector<PointerEvent> events{press};
    for (int to = 400; to >= x; to -= 100) {
        events.push_back(To(to, 200));
    }
    events.push_back(release);
    return events;
}

INSTANTIATE_TEST_SUITE_P(
    Drags, LabDrag,
    testing::Values(
        DragCase{"SmallMovesCarryTheirRest",
                 450,
                 200,
                 {press, To(451, 200), To(453, 200), To(457, 200), release},
                 "Left Left Left"},
        DragCase{"DownIsUpAndClampsAsItDoes", 450, 150, {press, To(450, 250), release}, Repeated("Up", 50)},
        DragCase{"UpIsDownAndClampsAsItDoes",
                 450,
                 300,
                 {press, To(450, 276), To(450, 252), To(450, 204), To(450, 156), To(450, 108), To(450, 60), release},
                 Repeated("Down", 120)},
        DragCase{"LeftIsRightAndWrapsAsItDoes", 500, 200, LeftFrom500To(-200), Repeated("Right", 350)},
        DragCase{"BackAndForthUndoesStepForStep",
                 450,
                 200,
                 {press, To(459, 200), To(450, 200), release},
                 Repeated("Left", 4) + Repeated("Right", 4)},
        DragCase{"NoJumpAtTheFirstMove", 450, 100, {To(480, 300), press, To(482, 300), release}, "Left"},
        DragCase{"ReleaseEndsTheDrag", 450, 200, {press, To(454, 200), release, To(470, 200)}, "Left Left"},
        DragCase{"APressOnTheOverlayIsTheOverlays", 200, 14, {press, To(300, 14), To(300, 100), release}, ""},
        // The pointer moves between panel and scene and presses before a frame shows where it is.
        DragCase{"AQuickMoveOffThePanelStillDrags", 200, 14, {To(450, 200), press, To(454, 200), release}, "Left Left"},
        DragCase{"AQuickMoveOntoThePanelDoesNotDrag", 450, 200, {To(200, 14), press, To(300, 14), release}, ""}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

// The Lab's console is Kelmira's: banner and key guide, and no GL error from
// the overlay's start or its frames.
TEST(LabConsole, IsKelmirasWithNoGlError) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    EXPECT_NE(StartOutput().find("------------------------------\nUse Arrow Keys to adjust the view angle.\n   Press"),
              std::string::npos);
    EXPECT_EQ(StartOutput().substr(StartOutput().find("Press ESCAPE to exit.\n")), "Press ESCAPE to exit.\n");
    testing::internal::CaptureStdout();
    for (int k = 0; k < 3; ++k) {
        LabFrame();
    }
    PressKeys(window, "n n w");
    LabFrame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
