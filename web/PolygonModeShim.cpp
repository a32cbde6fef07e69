// glPolygonMode: WEBGL_polygon_mode where there is one; the mode is kept
// for the barycentric wireframe's draws in any case.
#include "WebGlShared.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, PolygonModeWebgl, (int face, int mode), {
    Module.kelmiraPolygonMode.polygonModeWEBGL(face, mode);
});
// clang-format on

}  // namespace

void PageGlPolygonMode(GLenum face, GLenum mode) {
    webGl.polygonMode = mode;
    if (webGl.polygonModeExtension) {
        PolygonModeWebgl(static_cast<int>(face), static_cast<int>(mode));
    }
}
