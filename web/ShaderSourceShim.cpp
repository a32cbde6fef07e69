// glShaderSource: the desktop dialect made GLSL ES (GlslEs.h), with the
// barycentric wireframe's prologue and epilogue where that is in use.
#include "WebGlShared.h"

#include "GlslEs.h"

#include <emscripten.h>

#include <string>

namespace {

const char* const vertexPrologue =
    "layout(location = 7) in vec3 kelmiraBarycentricIn; out vec3 kelmiraBarycentric;\n"
    "#define main kelmiraMain";
const char* const vertexEpilogue =
    "#undef main\n"
    "void main() { kelmiraMain(); kelmiraBarycentric = kelmiraBarycentricIn; }\n";
// A fragment is on an edge when one of its barycentric coordinates is within
// half a pixel of 0: the two triangles of an edge then make a line about a
// pixel wide, as GL's is.
const char* const fragmentPrologue =
    "in vec3 kelmiraBarycentric; uniform int kelmiraEdgesOnly;\n"
    "#define main kelmiraMain";
const char* const fragmentEpilogue =
    "#undef main\n"
    "void main() {\n"
    "    kelmiraMain();\n"
    "    vec3 onEdge = step(0.5 * fwidth(kelmiraBarycentric), kelmiraBarycentric);\n"
    "    if (kelmiraEdgesOnly == 1 && min(onEdge.x, min(onEdge.y, onEdge.z)) > 0.5) discard;\n"
    "}\n";
static_assert(barycentricAttribLoc == 7, "the prologue names location 7");

}  // namespace

void PageGlShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    std::string source;
    for (GLsizei i = 0; i < count; ++i) {
        if (lengths != nullptr && lengths[i] >= 0) {
            source.append(strings[i], static_cast<std::size_t>(lengths[i]));
        } else {
            source.append(strings[i]);
        }
    }
    std::string es;
    if (Barycentric()) {
        GLint type = 0;
        emscripten_glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        const bool vertex = type == GL_VERTEX_SHADER;
        es = ToGlslEs(source, vertex ? vertexPrologue : fragmentPrologue, vertex ? vertexEpilogue : fragmentEpilogue);
    } else {
        es = ToGlslEs(source);
    }
    const GLchar* text = es.c_str();
    const GLint length = static_cast<GLint>(es.size());
    emscripten_glShaderSource(shader, 1, &text, &length);
}
