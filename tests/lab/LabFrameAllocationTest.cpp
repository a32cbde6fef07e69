// The Lab's frame, overlay included, allocates no memory once the overlay has
// drawn its first frames: this binary counts the global operator new calls
// made on the main thread while Lab frames are drawn. (Dear ImGui keeps its
// own buffers through malloc and reuses them; what is counted is ours.)
#include "AppState.h"
#include "LabApp.h"
#include "LabTestSupport.h"
#include "Overlay.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;  // the GL driver's own threads are not ours
std::size_t allocations = 0;

void* Allocate(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        std::abort();
    }
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (counting) {
        ++allocations;
    }
    const std::size_t a = static_cast<std::size_t>(align);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (p == nullptr) {
        std::abort();
    }
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

std::size_t AllocationsIn(int frames) {
    allocations = 0;
    counting = true;
    for (int k = 0; k < frames; ++k) {
        LabFrame();
    }
    counting = false;
    return allocations;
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

    allocations = 0;
    counting = true;
    MovePointer(window, 450, 200);
    LabFrame();
    PressLeft(window);
    MovePointer(window, 470, 240);
    LabFrame();
    ReleaseLeft(window);
    ClickControl(window, OverlayControl::Wireframe);
    counting = false;
    EXPECT_EQ(allocations, 0u) << "drag and click";
    EXPECT_FALSE(wireframeOn) << "the click reached the control";
}

TEST(LabFrameAllocation, TheCounterSeesAnAllocation) {
    allocations = 0;
    counting = true;
    int* p = new int(1);
    counting = false;
    delete p;
    EXPECT_EQ(allocations, 1u);
}

}  // namespace
