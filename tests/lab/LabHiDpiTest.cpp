// The Lab on a HiDPI screen, where the framebuffer has twice the window's
// pixels each way: the scene keeps Kelmira's region, 800x600 window units and
// 1600x1200 pixels, the panels lie beside it, and the pointer (in window
// units) clicks, drags and stays off the scene as it does at scale 1. Xvfb
// never gives such a framebuffer, so this binary's glfwGetFramebufferSize
// reports one for the Lab's code.
#include "AppState.h"
#include "Camera.h"
#include "Inspector.h"
#include "LabApp.h"
#include "LabInput.h"
#include "LabLayout.h"
#include "LabTestSupport.h"
#include "LabWindow.h"
#include "Overlay.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <vector>

// Comes before GLFW's for the start-up and Lab code linked into this binary.
extern "C" void glfwGetFramebufferSize(GLFWwindow* window, int* width, int* height) {
    int w = 0;
    int h = 0;
    glfwGetWindowSize(window, &w, &h);
    if (width != nullptr) {
        *width = 2 * w;
    }
    if (height != nullptr) {
        *height = 2 * h;
    }
}

namespace {

TEST(LabHiDpi, TheSceneKeepsKelmirasRegionWithTwiceThePixels) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 1600, 1200}));
    int width = 0;
    int height = 0;
    LabSceneSize(width, height);  // what F12 writes
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(height, 1200);
    EXPECT_EQ(LabColumnX(), 800.0);
    MatR4 kelmiras;
    SetProjection(kelmiras, 800, 600);
    EXPECT_TRUE(std::equal(std::begin(projMatrix.m), std::end(projMatrix.m), std::begin(kelmiras.m)));

    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(io.DisplaySize.x, 800.0f + panelColumnWidth);
    EXPECT_EQ(io.DisplaySize.y, 600.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 2.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.y, 2.0f);
    for (const OverlayPanel panel :
         {OverlayPanel::Controls, OverlayPanel::Matrices, OverlayPanel::Stats, OverlayPanel::Inspector}) {
        const OverlayRect r = OverlayPanelRect(panel);
        EXPECT_TRUE(r.x0 >= 800 && r.x1 <= 800 + panelColumnWidth && r.y1 <= 600) << static_cast<int>(panel);
    }
}

TEST(LabHiDpi, ThePointerClicksAndDragsInWindowUnits) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    ClickControl(window, OverlayControl::Wireframe);
    EXPECT_FALSE(wireframeOn) << "the click missed its control";

    MovePointer(window, 1000, 40);  // on a panel's title bar
    LabFrame();
    PressLeft(window);
    MovePointer(window, 1100, 40);
    ReleaseLeft(window);
    LabFrame();
    EXPECT_EQ(azimuthAngle, 0.0) << "a press on a panel turned the view";

    MovePointer(window, 790, 300);  // the scene's right edge, in window units
    LabFrame();
    PressLeft(window);
    MovePointer(window, 794, 300);  // 4 units: two arrow steps
    ReleaseLeft(window);
    LabFrame();
    EXPECT_EQ(azimuthAngle, -0.02);

    // A pick: window units to the framebuffer's pixel under them, rows from the bottom.
    MovePointer(window, 400.75, 300.25);
    LabMouseButtonCallback(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, GLFW_MOD_CONTROL);
    ReleaseLeft(window);
    LabFrame();
    ASSERT_NE(LastPick(), nullptr);
    EXPECT_EQ(LastPick()->pixelX, 801);
    EXPECT_EQ(LastPick()->pixelY, 1199 - 600);
}

}  // namespace
