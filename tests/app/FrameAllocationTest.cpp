// Drawing a frame allocates no memory: this binary counts the global
// operator new calls made on the main thread while frames are drawn.
#include "AppState.h"
#include "KeyControls.h"
#include "SceneHarness.h"
#include "SceneRender.h"
#include "ShaderReload.h"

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

TEST(FrameAllocation, FramesInEveryNormalModeAllocateNothing) {
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    for (int mode = 0; mode < 3; ++mode) {
        normalMode = mode;
        RenderFrame();  // the driver compiles its variants for this state here
        allocations = 0;
        counting = true;
        for (int k = 0; k < 5; ++k) {
            RenderFrame();
        }
        counting = false;
        EXPECT_EQ(allocations, 0u) << "mode " << mode;
    }
}

// The key rebuilds the floor and surface at once; the sphere and cylinder are
// rebuilt by the next frame's draws, which must not allocate either.
TEST(FrameAllocation, FrameThatRebuildsTheFigureAllocatesNothing) {
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    normalMode = 0;
    RenderFrame();
    for (const int mods : {GLFW_MOD_SHIFT, GLFW_MOD_SHIFT, 0, 0, 0}) {
        KeyCallback(nullptr, GLFW_KEY_M, 0, GLFW_PRESS, mods);
        allocations = 0;
        counting = true;
        RenderFrame();
        counting = false;
        EXPECT_EQ(allocations, 0u) << "at resolution " << meshResolution;
    }
}

// The frame loop's pass with the shader file unchanged: the poll after the
// event wait, over seconds of looks at the file, allocates nothing either.
TEST(FrameAllocation, FramesThatPollTheUnchangedShaderFileAllocateNothing) {
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    const double start = glfwGetTime();
    RenderFrame();
    PollShaderFile(start);
    allocations = 0;
    counting = true;
    for (int k = 1; k <= 40; ++k) {
        RenderFrame();
        PollShaderFile(start + 0.1 * k);
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
}

TEST(FrameAllocation, TheCounterSeesAnAllocation) {
    allocations = 0;
    counting = true;
    int* p = new int(1);
    counting = false;
    delete p;
    EXPECT_EQ(allocations, 1u);
}

}  // namespace
