// Shared by the geometry's GL tests: hooks on the GL entry points the meshes
// use (GlHook.h), counting calls and failing some, and readers of GL state.
#pragma once

#include "GlHook.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace geomgl {

// ---- hooked GL entry points ----

// Counts glMapBuffer calls and can fail them for one target.
struct MapSpy {
    static inline int calls = 0;
    static inline GLenum failTarget = 0;
};
class ScopedMapSpy {
public:
    explicit ScopedMapSpy(GLenum failTarget = 0) {
        MapSpy::calls = 0;
        MapSpy::failTarget = failTarget;
    }
    void StopFailing() { MapSpy::failTarget = 0; }

private:
    using Hook = ScopedGlHook<__glewMapBuffer>;
    Hook hook{[](GLenum target, GLenum access) -> void* {
        ++MapSpy::calls;
        return target == MapSpy::failTarget ? nullptr : Hook::Real()(target, access);
    }};
};

// Unmaps for real but reports corruption for one target.
class ScopedUnmapSpy {
public:
    explicit ScopedUnmapSpy(GLenum target) { failTarget = target; }

private:
    static inline GLenum failTarget = 0;
    using Hook = ScopedGlHook<__glewUnmapBuffer>;
    Hook hook{[](GLenum target) -> GLboolean {
        const GLboolean result = Hook::Real()(target);
        return target == failTarget ? GLboolean(GL_FALSE) : result;
    }};
};

// Records the vertex array names the shapes create.
class ScopedGenSpy {
public:
    ScopedGenSpy() { lastVao = 0; }
    GLuint Vao() const { return lastVao; }

private:
    static inline GLuint lastVao = 0;
    using Hook = ScopedGlHook<__glewGenVertexArrays>;
    Hook hook{[](GLsizei n, GLuint* arrays) {
        Hook::Real()(n, arrays);
        lastVao = arrays[0];
    }};
};

// Counts deletions.
struct DeleteSpy {
    static inline int calls = 0;
};
class ScopedDeleteSpy {
public:
    ScopedDeleteSpy() { DeleteSpy::calls = 0; }

private:
    using ArraysHook = ScopedGlHook<__glewDeleteVertexArrays>;
    using BuffersHook = ScopedGlHook<__glewDeleteBuffers>;
    ArraysHook arrays{[](GLsizei n, const GLuint* names) {
        ++DeleteSpy::calls;
        ArraysHook::Real()(n, names);
    }};
    BuffersHook buffers{[](GLsizei n, const GLuint* names) {
        ++DeleteSpy::calls;
        BuffersHook::Real()(n, names);
    }};
};

// ---- GL state ----

inline GLint Integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

inline ::testing::AssertionResult NothingBound() {
    const GLint vao = Integer(GL_VERTEX_ARRAY_BINDING);
    const GLint array = Integer(GL_ARRAY_BUFFER_BINDING);
    const GLint element = Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    if (vao == 0 && array == 0 && element == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "left bound: vertex array " << vao << ", array buffer " << array
                                         << ", element buffer " << element;
}

// The names a vertex array refers to: its index buffer and the buffer of attribute 0.
struct MeshBuffers {
    GLuint vbo = 0;
    GLuint ebo = 0;
};
inline MeshBuffers BuffersOf(GLuint vao) {
    MeshBuffers b;
    glBindVertexArray(vao);
    b.ebo = static_cast<GLuint>(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    GLint vbo = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vbo);
    b.vbo = static_cast<GLuint>(vbo);
    glBindVertexArray(0);
    return b;
}

inline GLint BufferParameter(GLenum target, GLuint buffer, GLenum name) {
    glBindBuffer(target, buffer);
    GLint value = -1;
    glGetBufferParameteriv(target, name, &value);
    glBindBuffer(target, 0);
    return value;
}

template <typename T>
std::vector<T> ReadBuffer(GLenum target, GLuint buffer) {
    const GLint bytes = BufferParameter(target, buffer, GL_BUFFER_SIZE);
    std::vector<T> data(static_cast<size_t>(bytes) / sizeof(T));
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, 0, bytes, data.data());
    glBindBuffer(target, 0);
    return data;
}

// Primitives the vertex stage emitted during `draw` (before culling).
template <typename Draw>
GLuint PrimitivesOf(Draw draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

}  // namespace geomgl
