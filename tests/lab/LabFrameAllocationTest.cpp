// The Lab's frame, overlay included, allocates no memory once the overlay has
// drawn its first frames: this binary counts the global operator new calls
// made on the main thread while Lab frames are drawn. (Dear ImGui keeps its
// own buffers through malloc and reuses them; what is counted is ours.)
#include "AllocationCounter.h"
#include "AppState.h"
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

TEST(LabFrameAllocation, TheCounterSeesAnAllocation) {
    int* p = nullptr;
    EXPECT_EQ(AllocationsDuring([&p] { p = new int(1); }), 1u);
    delete p;
}

}  // namespace
