// Who watches the meshes' draw calls: told of each glDrawElements a mesh
// makes, just before it is made, with the call's arguments and the vertex
// array it draws from. The program leaves nobody watching; the Lab's frame
// inspector records the frame's draws this way, from the calls themselves.
// Telling nobody costs one test of a pointer and no GL call.
#pragma once

#include <GL/glew.h>

#include <cstdint>

struct GlDrawCall {
    GLuint vao;             // bound for the call
    GLenum mode;            // GL_TRIANGLES, GL_TRIANGLE_STRIP
    GLsizei count;          // indices
    GLenum type;            // of the indices
    std::uintptr_t offset;  // into the element buffer, in bytes
};

using GlDrawObserver = void (*)(const GlDrawCall& call);

// Null: nobody watches.
inline GlDrawObserver glDrawObserver = nullptr;

inline void ObserveDraw(const GlDrawCall& call) {
    if (glDrawObserver != nullptr) {
        glDrawObserver(call);
    }
}
