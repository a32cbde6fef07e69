// glUseProgram remembered, and glDrawElements sent to the normals' lines or
// the barycentric edges where the desktop's GL would do that work itself.
#include "WebGlShared.h"

#include "AppState.h"

#include <emscripten.h>

void PageGlUseProgram(GLuint program) {
    webGl.currentProgram = program;
    emscripten_glUseProgram(program);
}

void PageGlDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    const bool triangles = (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP) && type == GL_UNSIGNED_INT;
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(indices);
    if (triangles && webGl.currentProgram != 0 && webGl.currentProgram == programNormals) {
        DrawNormalLines(mode, count, offset);
        return;
    }
    if (Barycentric()) {
        if (triangles && webGl.polygonMode == GL_LINE) {
            DrawEdges(mode, count, offset);
            return;
        }
        SetEdgesOnly(0);
    }
    emscripten_glDrawElements(mode, count, type, indices);
}
