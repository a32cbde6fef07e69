// The normals program's draws as lines fetched from the mesh's textures,
// the desktop geometry shader's work.
#include "WebGlShared.h"

#include "MeshTextures.h"
#include "SceneRender.h"

#include <emscripten.h>

#include <cstdio>
#include <vector>

namespace {

// An older block's line ends a triangle: its corners' 3 normals, 2 ends
// each, and its 3 edges.
constexpr int normalEnds = 6;
constexpr int edgeEnds = 6;

const NormalsUniforms& NormalsUniformsOf(GLuint program) {
    if (webGl.normals.program != program) {
        webGl.normals.program = program;
        webGl.normals.triangles = emscripten_glGetUniformLocation(program, "meshTriangles");
        webGl.normals.positions = emscripten_glGetUniformLocation(program, "meshPositions");
        webGl.normals.normals = emscripten_glGetUniformLocation(program, "meshNormals");
        webGl.normals.firstTriangle = emscripten_glGetUniformLocation(program, "firstTriangle");
        webGl.normals.stripMode = emscripten_glGetUniformLocation(program, "stripMode");
        webGl.normals.hasNormals = emscripten_glGetUniformLocation(program, "hasNormals");
        webGl.normals.constantNormal = emscripten_glGetUniformLocation(program, "constantNormal");
        webGl.normals.endsPerTriangle = emscripten_glGetUniformLocation(program, "endsPerTriangle");
    }
    return webGl.normals;
}

void BindTexture(GLenum unit, GLuint texture) {
    emscripten_glActiveTexture(unit);
    emscripten_glBindTexture(GL_TEXTURE_2D, texture);
}

// The lines' element buffer for this many triangles, bound with its vertex
// array; made again only for a draw larger than any before.
void BindLinePattern(bool edges, GLsizei triangles) {
    LinePattern& p = webGl.linePatterns[edges ? 1 : 0];
    if (p.vao == 0) {
        emscripten_glGenVertexArrays(1, &p.vao);
        emscripten_glGenBuffers(1, &p.buffer);
    }
    emscripten_glBindVertexArray(p.vao);
    if (p.triangles < triangles) {
        const std::vector<std::uint32_t> indices = NormalLineIndices(static_cast<std::size_t>(triangles), edges);
        emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.buffer);
        emscripten_glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                                indices.data(), GL_STATIC_DRAW);
        p.triangles = triangles;
    }
}

// A block written for the page before its lines shared their points: 12
// line ends a triangle (6 without edges), each of them the whole
// triangle's work. Still drawn, and said once for each build of it.
void DrawOlderBlockLines(const NormalsUniforms& u, bool edges, GLsizei triangles) {
    if (webGl.olderBlockNoted != u.program) {
        webGl.olderBlockNoted = u.program;
        std::printf(
            "note: this vertexShader_NormalLines reads endsPerTriangle, as the page's block before "
            "did: drawn as then, 12 line ends a triangle; KelmiraWeb.glsl's block now makes %d points "
            "a triangle, each shared by the lines that meet there\n",
            normalLinePoints);
    }
    if (webGl.emptyVao == 0) {
        emscripten_glGenVertexArrays(1, &webGl.emptyVao);
    }
    const GLint ends = edges ? normalEnds + edgeEnds : normalEnds;
    emscripten_glUniform1i(u.endsPerTriangle, ends);
    emscripten_glBindVertexArray(webGl.emptyVao);
    emscripten_glDrawArrays(GL_LINES, 0, ends * triangles);
}

}  // namespace

// The normals program's draw: for each triangle, its normals' lines and,
// when the frame asks for edges, its edges'. A run of strips is drawn in one
// call, its triangles listed in a texture of their own.
void DrawNormalLines(GLenum mode, GLsizei count, std::uintptr_t byteOffset, int strips) {
    MeshLayout m;
    const bool run = strips > 1 && mode == GL_TRIANGLE_STRIP;
    const GLsizei triangles = TriangleCount(mode, count) * (run ? strips : 1);
    if (triangles == 0 || !ReadMeshLayout(m)) {
        return;
    }
    const bool strip = mode == GL_TRIANGLE_STRIP && !run;
    const int firstIndex = static_cast<int>(byteOffset / sizeof(GLuint));
    const NormalsUniforms& u = NormalsUniformsOf(webGl.currentProgram);
    // All made first: making one binds it to the active unit.
    const GLuint triangleTexture = run
        ? MeshTextureOf(m.elementBuffer, runTexels, count, firstIndex, strips)
        : MeshTextureOf(m.elementBuffer, strip ? stripTexels : listTexels, 0, strip ? 0 : firstIndex % 3);
    const GLuint positionTexture = MeshTextureOf(m.arrayBuffer, positionTexels, m.strideFloats, m.positionOffset);
    const GLuint normalTexture =
        m.normalOffset >= 0 ? MeshTextureOf(m.arrayBuffer, normalTexels, m.strideFloats, m.normalOffset) : 0;
    BindTexture(GL_TEXTURE0, triangleTexture);
    BindTexture(GL_TEXTURE1, positionTexture);
    BindTexture(GL_TEXTURE2, normalTexture);
    emscripten_glActiveTexture(GL_TEXTURE0);
    emscripten_glUniform1i(u.triangles, 0);
    emscripten_glUniform1i(u.positions, 1);
    emscripten_glUniform1i(u.normals, 2);
    emscripten_glUniform1i(u.firstTriangle, run ? 0 : strip ? firstIndex : firstIndex / 3);
    emscripten_glUniform1i(u.stripMode, strip ? 1 : 0);
    emscripten_glUniform1i(u.hasNormals, m.normalOffset >= 0 ? 1 : 0);
    emscripten_glUniform3f(u.constantNormal, m.constantNormal[0], m.constantNormal[1], m.constantNormal[2]);
    // Without edges (normal mode 2) a triangle is its normals alone.
    // The pass's own drawEdges value, as the frame set it: reading the
    // uniform back would wait for the GPU in every draw.
    const bool edges = CurrentFrameProgress().drawEdges != 0;
    if (u.endsPerTriangle != -1) {
        DrawOlderBlockLines(u, edges, triangles);
    } else {
        BindLinePattern(edges, triangles);
        emscripten_glDrawElements(GL_LINES, (edges ? 12 : 6) * triangles, GL_UNSIGNED_INT, nullptr);
    }
    emscripten_glBindVertexArray(m.vao);
}
