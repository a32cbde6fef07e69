// Shared by the app's GL tests: the program's own start-up (StartUp.h) on its
// own window, frames drawn into an 800x600 offscreen framebuffer (RGBA8 +
// depth24), and a spy that records the GL calls the frame and keys make.
// Every test runs in a process of its own, so it starts from the program's
// initial state.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

constexpr int sceneWidth = 800;
constexpr int sceneHeight = 600;

// Call at the start of each test (fails the test without a display): starts
// the program the first time, exactly as main does, and binds the offscreen
// framebuffer. Nothing is reset: a test that needs another state gets there
// through the program's own functions.
void RequireScene();

// RequireScene with the program started in `directory` (the Kelmira.glsl it
// reads) instead of the assets directory; only the first call of a process
// can choose.
void RequireSceneIn(const std::string& directory);

// The program's window (for the keys that need a real window).
GLFWwindow* SceneWindow();

// What the start-up printed on standard output.
const std::string& SetupOutput();

// Standard output written while `call` runs.
template <typename F>
std::string StdoutOf(F&& call);

// RGB pixels of the offscreen framebuffer, top row first.
std::vector<unsigned char> ReadScenePixels();

struct DrawCall {
    GLuint vao;  // bound when the call was made
    GLenum mode;
    GLsizei count;
    GLenum type;
    std::uintptr_t offset;
};
struct MatrixUpload {
    GLint location;
    std::array<float, 16> m;
};
struct ConstantAttrib {
    GLuint index;
    float x, y, z;
};
struct UniformInt {
    GLint location;
    GLint value;
};
struct BufferUpload {
    GLenum target;
    GLuint buffer;  // bound to the target when the call was made
    GLsizeiptr size;
};

struct GlCallLog {
    std::vector<GLuint> programs;  // glUseProgram
    std::vector<UniformInt> uniformInts;
    std::vector<MatrixUpload> matrices;
    std::vector<ConstantAttrib> attribs;  // glVertexAttrib3f
    std::vector<DrawCall> draws;          // glDrawElements
    std::vector<BufferUpload> buffers;    // glBufferData
    void Clear() { *this = GlCallLog(); }
};

// While one exists, the GL calls above are recorded into its log (GLEW's
// entry points are hooked, and glDrawElements is interposed); the destructor
// restores the real entry points.
class GlSpy {
public:
    GlSpy();
    ~GlSpy();
    GlSpy(const GlSpy&) = delete;
    GlSpy& operator=(const GlSpy&) = delete;
    GlCallLog log;

private:
    struct Hooks;
    std::unique_ptr<Hooks> hooks;
};

template <typename F>
std::string StdoutOf(F&& call) {
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}
