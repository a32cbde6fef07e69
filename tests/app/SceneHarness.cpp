/*
 * Brings the demo program up once per test process and lets tests watch the GL calls it makes. A
 * non-null window marks the program as started: RequireScene starts it on the first call and
 * afterwards checks only that its context is still current. While a GlSpy lives, the hooked GLEW
 * entry points lead to wrappers that append to the log of activeSpy and then call the real
 * function, so drawing is unchanged. The start directory must be chosen before that first start.
 */
#include "SceneHarness.h"

#include "GlErrors.h"
#include "GlHook.h"
#include "GlTestContext.h"
#include "OffscreenTarget.h"
#include "StartUp.h"

#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

GLFWwindow* window = nullptr;
// Read once, when the program starts; a later change has no effect.
std::string startDirectory = KELMIRA_ASSETS_DIR;
std::string setupOutput;
OffscreenTarget offscreen;

// Not owned; null while no spy exists. The GLEW wrappers use it unchecked because they are hooked
// in only by a GlSpy.
GlSpy* activeSpy = nullptr;

// The program's own start-up, from the window to the first frame; only the
// banner is left out. Each test runs in a process of its own, so this is the
// state every test starts from.
void StartTheProgram() {
    glfwSetErrorCallback(ErrorCallback);
    ASSERT_TRUE(ConnectGlfw()) << "no GLFW: is DISPLAY set to a running X server?";
    window = CreateDemoWindow();
    ASSERT_NE(window, nullptr) << "no window: is DISPLAY set to a running X server?";
    // GLEW looks up its entry points through the current context, so this has to come before
    // InitializeGlew.
    glfwMakeContextCurrent(window);
    ASSERT_TRUE(InitializeGlew());
    // The program reads Kelmira.glsl from its working directory.
    ASSERT_EQ(chdir(startDirectory.c_str()), 0) << startDirectory;
    setupOutput = StdoutOf([] { StartScene(window); });
    // Frames go to an offscreen framebuffer of the window's size, whose
    // pixels do not depend on the X server.
    std::string error;
    ASSERT_TRUE(offscreen.Create(sceneWidth, sceneHeight, error)) << error;
}

// ---- recording wrappers ----

GLuint Bound(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

void GLAPIENTRY SpyUseProgram(GLuint program) {
    activeSpy->log.programs.push_back(program);
    ScopedGlHook<__glewUseProgram>::Real()(program);
}

void GLAPIENTRY SpyUniform1i(GLint location, GLint value) {
    activeSpy->log.uniformInts.push_back({location, value});
    ScopedGlHook<__glewUniform1i>::Real()(location, value);
}

void GLAPIENTRY SpyUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    MatrixUpload u{location, {}};
    // The caller's pointer need not outlive the call, so the values are copied. Only the first
    // matrix is logged, whatever count says.
    std::copy_n(value, 16, u.m.begin());
    activeSpy->log.matrices.push_back(u);
    ScopedGlHook<__glewUniformMatrix4fv>::Real()(location, count, transpose, value);
}

void GLAPIENTRY SpyVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) {
    activeSpy->log.attribs.push_back({index, x, y, z});
    ScopedGlHook<__glewVertexAttrib3f>::Real()(index, x, y, z);
}

void GLAPIENTRY SpyBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // glBufferData names a target, not a buffer, so the buffer's name is queried from the binding
    // that belongs to the target.
    const GLenum binding =
        (target == GL_ELEMENT_ARRAY_BUFFER) ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING;
    activeSpy->log.buffers.push_back({target, Bound(binding), size});
    ScopedGlHook<__glewBufferData>::Real()(target, size, data, usage);
}

}  // namespace

// glDrawElements is a GL 1.1 entry point that GLEW does not wrap: the
// definition in this binary comes before the driver's.
extern "C" void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using DrawElementsFn = void(GLAPIENTRY*)(GLenum, GLsizei, GLenum, const void*);
    // RTLD_NEXT skips this definition and finds the driver library's; calling glDrawElements by
    // name here would recurse without end. The lookup runs once, at the first draw.
    static const auto realDrawElements = reinterpret_cast<DrawElementsFn>(dlsym(RTLD_NEXT, "glDrawElements"));
    // Unlike the GLEW hooks, this definition is in force for the whole process, so draws made
    // without a spy must pass through unrecorded.
    if (activeSpy != nullptr) {
        activeSpy->log.draws.push_back(
            {Bound(GL_VERTEX_ARRAY_BINDING), mode, count, type, reinterpret_cast<std::uintptr_t>(indices)});
    }
    realDrawElements(mode, count, type, indices);
}

struct GlSpy::Hooks {
    ScopedGlHook<__glewUseProgram> useProgram{SpyUseProgram};
    ScopedGlHook<__glewUniform1i> uniform1i{SpyUniform1i};
    ScopedGlHook<__glewUniformMatrix4fv> uniformMatrix4fv{SpyUniformMatrix4fv};
    ScopedGlHook<__glewVertexAttrib3f> vertexAttrib3f{SpyVertexAttrib3f};
    ScopedGlHook<__glewBufferData> bufferData{SpyBufferData};
};

// There is one activeSpy, so the lifetimes of two spies must not overlap.
GlSpy::GlSpy() : hooks(std::make_unique<Hooks>()) { activeSpy = this; }

GlSpy::~GlSpy() { activeSpy = nullptr; }

void RequireScene() {
    if (window == nullptr) {
        StartTheProgram();
        // A fatal assertion returns only from the function it stands in, so the failure has to be
        // looked up here.
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
    ASSERT_EQ(glfwGetCurrentContext(), window);
}

void RequireSceneIn(const std::string& directory) {
    ASSERT_EQ(window, nullptr) << "the program has started already";
    startDirectory = directory;
    RequireScene();
}

GLFWwindow* SceneWindow() { return window; }

const std::string& SetupOutput() { return setupOutput; }

std::vector<unsigned char> ReadScenePixels() {
    std::vector<unsigned char> bottomUp(static_cast<std::size_t>(sceneWidth) * sceneHeight * 3);
    offscreen.Bind();
    // Rows are packed without padding, as the buffer size assumes: 800 pixels of 3 bytes make 2400
    // bytes a row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, sceneWidth, sceneHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    const std::size_t rowBytes = static_cast<std::size_t>(sceneWidth) * 3;
    // GL returns the bottom row first. Row y = 0 is copied to row 599, at byte 2400 * 599 =
    // 1437600, and y = 599 to byte 0.
    for (int y = 0; y < sceneHeight; ++y) {
        std::copy_n(
            bottomUp.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)), rowBytes,
            topDown.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(sceneHeight - 1 - y)));
    }
    return topDown;
}
