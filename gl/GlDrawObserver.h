// The one indexed draw, and who watches it: every glDrawElements of the
// programs is made by DrawIndexed, which first tells the draw observer of the
// call's arguments and the vertex array it draws from, so no mesh can draw
// unseen (tests/layout checks that no other file calls GL's draw functions).
// The program leaves nobody watching; the Lab's frame inspector records the
// frame's draws this way, from the calls themselves. Telling nobody costs one
// test of a pointer and no GL call.
#pragma once

#include "GlEntryPoints.h"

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

// glDrawElements(call.mode, call.count, call.type, call.offset) from the bound
// vertex array, call.vao, told to the observer first.
inline void DrawIndexed(const GlDrawCall& call) {
    ObserveDraw(call);
    glDrawElements(call.mode, call.count, call.type, reinterpret_cast<const void*>(call.offset));
}
