/*
 * Records GL calls into the live spy's log and passes each one on to the driver. Constructing a
 * GlSpy puts the replacements in place and points activeSpy at it; a replacement stores its
 * arguments through Record, then calls on through Real(). glDrawElements is replaced by symbol for
 * the whole process, so it alone must ask whether a spy is live.
 */
#include "GlCallSpy.h"

#include "GlHook.h"

#include <dlfcn.h>

#include <algorithm>

namespace {

GlSpy* activeSpy = nullptr;

GLuint Bound(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

// Adds to a list and to order together, since a push to one alone would shift every later match
// between them. T is deduced from the list, which lets callers pass a braced initialiser.
template <typename T>
void Record(std::vector<T>& list, GlCallKind kind, const T& call) {
    list.push_back(call);
    activeSpy->log.order.push_back(kind);
}

void GLAPIENTRY SpyUseProgram(GLuint program) {
    Record(activeSpy->log.programs, GlCallKind::UseProgram, program);
    ScopedGlHook<__glewUseProgram>::Real()(program);
}

void GLAPIENTRY SpyUniform1i(GLint location, GLint value) {
    Record(activeSpy->log.uniformInts, GlCallKind::Uniform1i, {location, value});
    ScopedGlHook<__glewUniform1i>::Real()(location, value);
}

void GLAPIENTRY SpyUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    MatrixUpload u{location, {}};
    // Copied because the caller's array need only last for the call.
    std::copy_n(value, 16, u.m.begin());
    Record(activeSpy->log.matrices, GlCallKind::UniformMatrix4fv, u);
    ScopedGlHook<__glewUniformMatrix4fv>::Real()(location, count, transpose, value);
}

void GLAPIENTRY SpyVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) {
    Record(activeSpy->log.attribs, GlCallKind::VertexAttrib3f, {index, x, y, z});
    ScopedGlHook<__glewVertexAttrib3f>::Real()(index, x, y, z);
}

void GLAPIENTRY SpyBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // glGetIntegerv takes the enum of the binding, not of the target, so the target is translated
    // first.
    const GLenum binding =
        (target == GL_ELEMENT_ARRAY_BUFFER) ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING;
    Record(activeSpy->log.buffers, GlCallKind::BufferData, {target, Bound(binding), size});
    ScopedGlHook<__glewBufferData>::Real()(target, size, data, usage);
}

}  // namespace

extern "C" void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using DrawElementsFn = void(GLAPIENTRY*)(GLenum, GLsizei, GLenum, const void*);
    // RTLD_NEXT finds the next definition in load order; a call by name would come back here
    // without end. The static keeps the lookup to the first call.
    static const auto realDrawElements = reinterpret_cast<DrawElementsFn>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (activeSpy != nullptr) {
        Record(activeSpy->log.draws, GlCallKind::DrawElements,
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

// The replacements use activeSpy unchecked, which holds because no GL call comes between the hooks
// going in and this assignment.
GlSpy::GlSpy() : hooks(std::make_unique<Hooks>()) { activeSpy = this; }

GlSpy::~GlSpy() { activeSpy = nullptr; }
