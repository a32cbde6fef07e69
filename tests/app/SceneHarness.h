// Shared by the app's GL tests: the demo's scene set up once per binary on the
// hidden test window, drawn into an 800x600 offscreen framebuffer (RGBA8 +
// depth24), and a spy that records the GL calls the frame and keys make.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

constexpr int sceneWidth = 800;
constexpr int sceneHeight = 600;

// Call at the start of each test (fails the test without a context): sets the
// scene up on first use, then puts every piece of application and GL state
// back to its start-up value, binds the offscreen framebuffer and drains errors.
void RequireScene();

// The hidden test window (for the keys that need a real window).
GLFWwindow* SceneWindow();

// What the set-up printed on standard output.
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
    std::vector<DrawCall> draws;           // glDrawElements
    std::vector<BufferUpload> buffers;     // glBufferData
    void Clear() { *this = GlCallLog(); }
};

// While one exists, the GL calls above are recorded into its log (the GLEW
// pointers are swapped for recording wrappers, and glDrawElements is
// interposed); the destructor restores the real entry points.
class GlSpy {
public:
    GlSpy();
    ~GlSpy();
    GlSpy(const GlSpy&) = delete;
    GlSpy& operator=(const GlSpy&) = delete;
    GlCallLog log;
};

template <typename F>
std::string StdoutOf(F&& call) {
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}
