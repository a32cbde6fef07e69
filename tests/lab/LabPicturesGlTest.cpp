// The Lab's pictures on a real GL (Mesa): headless and F12 pictures, the
// reference pictures with the overlay hidden, the panels' column beside the
// scene, and its console. Each test runs in a process of its own, right after
// the Lab's start-up.
#include "AppState.h"
#include "Camera.h"
#include "LabApp.h"
#include "LabLayout.h"
#include "LabShaderFile.h"
#include "LabOptions.h"
#include "LabTestSupport.h"
#include "LabWindow.h"
#include "Overlay.h"
#include "PartShades.h"
#include "SceneParts.h"
#include "SceneSetup.h"
#include "ShaderReload.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Image = RgbImage;

// The floor's colour, shaded.
bool FloorColoured(const Image& image, std::size_t pixel) { return ShowsPart("floor", image.data(), pixel); }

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
    EXPECT_LE(DifferingPixels(lab, reference, referenceChannelTolerance), referenceMaxDifferingPixels) << c.reference;
}

INSTANTIATE_TEST_SUITE_P(NormalModes, LabReferencePicture,
                         testing::Values(ReferenceCase{"mode0_wire", ""}, ReferenceCase{"mode0_fill", "w"},
                                         ReferenceCase{"mode1_wire", "n"}, ReferenceCase{"mode1_fill", "n w"},
                                         ReferenceCase{"mode2_wire", "n n"}, ReferenceCase{"mode2_fill", "W N n"}),
                         [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.reference; });

// Columns x0 to x1 of a picture `width` wide.
Image Columns(const Image& image, int width, int x0, int x1) {
    Image part;
    const std::size_t rows = image.size() / (static_cast<std::size_t>(width) * 3);
    for (std::size_t row = 0; row < rows; ++row) {
        const auto start = image.begin() + static_cast<long>((row * static_cast<std::size_t>(width) + x0) * 3);
        part.insert(part.end(), start, start + (x1 - x0) * 3);
    }
    return part;
}

// F1 and F12 through the window's key callback. The panels lie beside the
// scene: with them shown or hidden the scene's 800x600 is the same picture,
// and it is what F12 takes.
TEST(LabOverlay, LeavesTheSceneAsItWasAndF12TakesTheSceneAlone) {
    const std::string dir = MakeTempDir();
    GLFWwindow* window = StartLabWith({"--screenshot", dir + "/unused.png"});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(DrawOffscreen(window, 800, 600));
    const int wide = 800 + panelColumnWidth;
    ASSERT_EQ(chdir(dir.c_str()), 0);  // where F12 writes; the shaders are read already
    PressKeys(window, "w r");          // filled, and still
    ASSERT_TRUE(OverlayShown());

    PressKey(window, GLFW_KEY_F1);
    ASSERT_FALSE(OverlayShown());
    LabFrame();
    const Image alone = ReadPixelsTopDown(wide, 600);
    const Image scene = Columns(alone, wide, 0, 800);
    ASSERT_GT(DifferingPixels(scene, Image(scene.size(), 0), referenceChannelTolerance), 20000u)
        << "the scene is drawn";
    EXPECT_TRUE(Columns(alone, wide, 800, wide) == Image(panelColumnWidth * 600 * 3, 0)) << "the column is empty";

    PressKey(window, GLFW_KEY_F1);
    ASSERT_TRUE(OverlayShown());
    LabFrame();
    LabFrame();
    const Image shown = ReadPixelsTopDown(wide, 600);
    EXPECT_GT(DifferingPixels(shown, alone, referenceChannelTolerance), 10000u) << "the panels are drawn";
    EXPECT_TRUE(Columns(shown, wide, 0, 800) == scene) << "a panel lies over the scene, or the overlay changed it";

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
    EXPECT_TRUE(png == scene) << "F12's picture holds the overlay or another scene";

    PressKey(window, GLFW_KEY_F1);
    LabFrame();
    EXPECT_TRUE(ReadPixelsTopDown(wide, 600) == alone) << "the overlay changed how the scene draws";
}

// The window Kelmira opens, widened by the panels' column: the scene keeps
// the viewport and projection of Kelmira's 800x600, and every panel and
// control lies in the column, on the window.
TEST(LabOverlay, ThePanelsLieInAColumnBesideKelmirasScene) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();  // laid out
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 800 + panelColumnWidth);
    EXPECT_EQ(height, 600);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 800, 600}));
    MatR4 kelmiras;
    SetProjection(kelmiras, 800, 600);
    EXPECT_TRUE(std::equal(std::begin(projMatrix.m), std::end(projMatrix.m), std::begin(kelmiras.m)));
    EXPECT_EQ(LabColumnX(), 800.0);

    const auto inColumn = [width, height](const OverlayRect& r) {
        return r.x0 >= 800 && r.x1 <= width && r.y0 >= 0 && r.y1 <= height && r.x1 > r.x0 && r.y1 > r.y0;
    };
    for (const OverlayPanel panel :
         {OverlayPanel::Controls, OverlayPanel::Matrices, OverlayPanel::Stats, OverlayPanel::Inspector}) {
        EXPECT_TRUE(inColumn(OverlayPanelRect(panel))) << "panel " << static_cast<int>(panel);
    }
    for (int c = 0; c < overlayControlCount; ++c) {
        EXPECT_TRUE(inColumn(OverlayControlRect(static_cast<OverlayControl>(c)))) << "control " << c;
    }
    // The matrices and the inspector start collapsed, their title bars above the other panels.
    const OverlayRect matrices = OverlayPanelRect(OverlayPanel::Matrices);
    const OverlayRect inspector = OverlayPanelRect(OverlayPanel::Inspector);
    EXPECT_LE(matrices.y1, inspector.y0);
    EXPECT_LE(inspector.y1, OverlayPanelRect(OverlayPanel::Stats).y0);
    EXPECT_LE(OverlayPanelRect(OverlayPanel::Stats).y1, OverlayPanelRect(OverlayPanel::Controls).y0);
}

// The Lab's console is Kelmira's: banner and key guide, and no GL error from
// the overlay's start or its frames.
TEST(LabConsole, IsKelmirasWithNoGlError) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    EXPECT_NE(StartOutput().find("------------------------------\nUse Arrow Keys to adjust the view angle.\n   Press"),
              std::string::npos);
    // Then the Lab's one line of its own: which shader file it read.
    EXPECT_EQ(StartOutput().substr(StartOutput().find("Press ESCAPE to exit.\n")),
              "Press ESCAPE to exit.\n" + ShaderFileLine(LocateShaderFile("")) + "\n");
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
