// The program's start-up where platforms differ: the context it ends up with,
// and a framebuffer larger than its window, as on a HiDPI screen.
//
// This binary runs three ways (tests/platform/CMakeLists.txt): as it is, on
// the default context; with a shim preloaded that forces a 3.3 core,
// forward-compatible context on every window (macOS); and with one that gives
// the first window a 2.1 context (macOS's default), so the program's own
// fallback must find the core context.
#include "AppState.h"
#include "SceneHarness.h"

#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// The framebuffer size GLFW reports while a test sets one (Xvfb never gives a
// framebuffer larger than the window); 0 asks GLFW.
int reportedWidth = 0;
int reportedHeight = 0;

}  // namespace

// Comes before GLFW's for the start-up code linked into this binary.
extern "C" void glfwGetFramebufferSize(GLFWwindow* window, int* width, int* height) {
    if (reportedWidth > 0) {
        *width = reportedWidth;
        *height = reportedHeight;
        return;
    }
    using GetFramebufferSizeFn = void (*)(GLFWwindow*, int*, int*);
    static const auto real = reinterpret_cast<GetFramebufferSizeFn>(dlsym(RTLD_NEXT, "glfwGetFramebufferSize"));
    real(window, width, height);
}

namespace {

// ---- the context ----

// "core" when a shim promises the program a core context, else null.
const char* ShimContext() { return static_cast<const char*>(dlsym(RTLD_DEFAULT, "kelmiraShimContext")); }

TEST(ProgramContext, IsTheDefaultUnlessAShimOffersOnlyCore) {
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    GLint major = 0;
    GLint minor = 0;
    GLint profile = 0;
    GLint flags = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_GE(major * 10 + minor, 32) << "geometry shaders: " << version;
    const bool forwardCompatible = (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0;
    if (ShimContext() != nullptr && std::strcmp(ShimContext(), "core") == 0) {
        EXPECT_NE(version.find("Core Profile"), std::string::npos) << version;
        EXPECT_EQ(profile, GL_CONTEXT_CORE_PROFILE_BIT);
        EXPECT_TRUE(forwardCompatible);
    } else {
        // Mesa's default context: no hints were set.
        EXPECT_NE(version.find("Compatibility Profile"), std::string::npos) << version;
        EXPECT_EQ(profile, GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
        EXPECT_FALSE(forwardCompatible);
    }
    EXPECT_NE(programPlain, 0u);
    EXPECT_NE(programNormals, 0u);
    EXPECT_EQ(SetupOutput().find("ERROR"), std::string::npos) << SetupOutput();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- the first viewport and projection ----

struct FramebufferCase {
    const char* name;
    int reportedWidth, reportedHeight;  // 0: the real one
    int width, height;                  // the viewport start-up sets
    float m00;                          // M(0,0); M(1,1) is 10/3 in every case
};

const FramebufferCase framebufferCases[] = {
    {"TheWindowsOwn800x600", 0, 0, 800, 600, 2.5f},
    {"HiDpiTwiceTheWindow", 1600, 1200, 1600, 1200, 2.5f},  // 4:3 still: the 800x600 projection
    {"WiderThanAsked", 1000, 600, 1000, 600, 2.0f},         // half width 10
};

// Test names show the case, not its bytes.
void PrintTo(const FramebufferCase& c, std::ostream* os) { *os << c.name; }

class FirstFramebuffer : public testing::TestWithParam<FramebufferCase> {};

TEST_P(FirstFramebuffer, SetsTheViewportAndProjectionOfBothPrograms) {
    const FramebufferCase& c = GetParam();
    reportedWidth = c.reportedWidth;
    reportedHeight = c.reportedHeight;
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], c.height);
    const float m11 = static_cast<float>(3.333333333333333);
    const float m22 = static_cast<float>(-3.222222222222222);
    const float m23 = static_cast<float>(-84.44444444444444);
    const std::array<float, 16> want = {c.m00, 0, 0, 0, 0, m11, 0, 0, 0, 0, m22, -1, 0, 0, m23, 0};
    for (auto [program, location] :
         {std::pair{programPlain, projMatLocPlain}, std::pair{programNormals, projMatLocNormals}}) {
        std::array<float, 16> got{};
        glGetUniformfv(program, location, got.data());
        EXPECT_EQ(got, want) << "program " << program;
    }
}

INSTANTIATE_TEST_SUITE_P(StartUp, FirstFramebuffer, testing::ValuesIn(framebufferCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
