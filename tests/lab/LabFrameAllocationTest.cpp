// The Lab's frame, overlay included, allocates no memory once the overlay has
// drawn its first frames: this binary counts the global operator new calls
// made on the main thread while Lab frames are drawn. (Dear ImGui keeps its
// own buffers through malloc and reuses them; what is counted is ours.)
#include "AllocationCounter.h"
#include "AppState.h"
#include "Inspector.h"
#include "LabApp.h"
#include "LabTestSupport.h"
#include "Overlay.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

std::size_t AllocationsIn(int frames) {
    return AllocationsDuring([frames] {
        for (int k = 0; k < frames; ++k) {
            LabFrame();
        }
    });
}

// Every normal mode, the overlay shown and hidden, and frames in which the
// pointer moves, drags the view and clicks a control.
TEST(LabFrameAllocation, FramesAllocateNothingOnceTheOverlayIsUp) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    for (int k = 0; k < 3; ++k) {
        LabFrame();  // the overlay's first frames: ImGui's device objects, the fonts
    }
    for (int mode = 0; mode < 3; ++mode) {
        LabFrame();  // the driver compiles its variants for this mode here
        EXPECT_EQ(AllocationsIn(5), 0u) << "mode " << mode;
        PressKey(window, GLFW_KEY_N);
    }
    PressKey(window, GLFW_KEY_F1);
    ASSERT_FALSE(OverlayShown());
    EXPECT_EQ(AllocationsIn(5), 0u) << "overlay hidden";
    PressKey(window, GLFW_KEY_F1);
    LabFrame();

    EXPECT_EQ(AllocationsDuring([window] {
                  MovePointer(window, 450, 200);
                  LabFrame();
                  PressLeft(window);
                  MovePointer(window, 470, 240);
                  LabFrame();
                  ReleaseLeft(window);
                  ClickControl(window, OverlayControl::Wireframe);
              }),
              0u)
        << "drag and click";
    EXPECT_FALSE(wireframeOn) << "the click reached the control";
}

// In inspect mode every frame is recorded, drawn up to the chosen draw,
// outlined and picked again (the ID pass, the triangle's corners read back):
// once the inspector has built its shaders and its ID framebuffer and the
// draw list has its memory, those frames allocate nothing either, in every
// normal mode, at any draw, with the pointer picking.
TEST(LabFrameAllocation, InspectedFramesAllocateNothingOnceTheInspectorIsUp) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    for (int k = 0; k < 3; ++k) {
        LabFrame();
    }
    PressKey(window, GLFW_KEY_F2);
    ASSERT_TRUE(InspectMode());
    MovePointer(window, 300, 330);
    PressLeft(window);
    ReleaseLeft(window);
    for (int k = 0; k < 3; ++k) {
        LabFrame();  // the inspector's shaders, its ID framebuffer, the panel opening
    }
    ASSERT_NE(LastPick(), nullptr);
    for (int mode = 0; mode < 3; ++mode) {
        LabFrame();  // the driver compiles its variants for this mode here
        EXPECT_EQ(AllocationsIn(5), 0u) << "mode " << mode << ", every draw";
        ChooseDraw(3);
        LabFrame();  // and for the outline of the draw stepped to
        EXPECT_EQ(AllocationsIn(5), 0u) << "mode " << mode << ", up to draw 3";
        ChooseEveryDraw();
        PressKey(window, GLFW_KEY_N);
    }
    EXPECT_EQ(AllocationsDuring([window] {
                  MovePointer(window, 420, 260);
                  PressLeft(window);
                  ReleaseLeft(window);
                  LabFrame();
                  LabFrame();
              }),
              0u)
        << "a new pick";
    EXPECT_EQ(LastPick()->pixelX, 420);
}

TEST(LabFrameAllocation, TheCounterSeesAnAllocation) {
    int* p = nullptr;
    EXPECT_EQ(AllocationsDuring([&p] { p = new int(1); }), 1u);
    delete p;
}

}  // namespace
