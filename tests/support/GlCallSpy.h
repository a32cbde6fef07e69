// The GL calls the program makes for its frames and keys, recorded while a
// GlSpy lives: glUseProgram, glUniform1i, glUniformMatrix4fv,
// glVertexAttrib3f, glBufferData and glDrawElements. GLEW's entry points are
// hooked (GlHook.h); glDrawElements, a GL 1.1 entry point GLEW does not wrap,
// is interposed: its definition in this library comes before the driver's.
// The GL tests of the program and of the Lab share it.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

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

enum class GlCallKind { UseProgram, Uniform1i, UniformMatrix4fv, VertexAttrib3f, DrawElements, BufferData };
constexpr int glCallKindCount = 6;

// Each kind of call in a list of its own, and the order of them all: the
// k-th entry of `order` with a kind is the next entry of that kind's list.
struct GlCallLog {
    std::vector<GLuint> programs;  // glUseProgram
    std::vector<UniformInt> uniformInts;
    std::vector<MatrixUpload> matrices;
    std::vector<ConstantAttrib> attribs;  // glVertexAttrib3f
    std::vector<DrawCall> draws;          // glDrawElements
    std::vector<BufferUpload> buffers;    // glBufferData
    std::vector<GlCallKind> order;
};

// Records into its log while it lives (one at a time); the destructor puts
// the driver's entry points back.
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
