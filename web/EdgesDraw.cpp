// The barycentric wireframe's draws: triangles unindexed with their corners'
// barycentric coordinates, for the fragment shaders to keep the edges only.
#include "WebGlShared.h"

#include "AppState.h"

#include <emscripten.h>

#include <cstring>

namespace {

// Corner k (0 to 2) of triangle t of a draw, in the order a geometry shader
// gets it: a strip's odd triangles swap their first two corners, so every
// triangle keeps the strip's winding.
std::size_t CornerPosition(GLenum mode, std::size_t first, std::size_t t, int k) {
    // With first 0, triangle 0 of a strip takes positions 0, 1, 2 and triangle 1 takes 2, 1, 3.
    if (mode == GL_TRIANGLE_STRIP) {
        const std::size_t j = (t % 2 == 1 && k < 2) ? static_cast<std::size_t>(1 - k) : static_cast<std::size_t>(k);
        return first + t + j;
    }
    return first + 3 * t + static_cast<std::size_t>(k);
}

}  // namespace

// Sets the flag on the program in use, with its location and last value remembered for each
// program, since a uniform's value belongs to its program. A program without the uniform keeps -1
// as its location, so it is looked up once and then left alone.
void SetEdgesOnly(int value) {
    const GLuint program = webGl.currentProgram;
    if (program == 0) {
        return;
    }
    auto found = webGl.edgesOnlyLocation.find(program);
    if (found == webGl.edgesOnlyLocation.end()) {
        found =
            webGl.edgesOnlyLocation.emplace(program, emscripten_glGetUniformLocation(program, "kelmiraEdgesOnly")).first;
    }
    // A uniform is 0 after linking, so the remembered value starts there and a first call with 0
    // sends nothing.
    int& current = webGl.edgesOnlyValue.emplace(program, 0).first->second;
    if (found->second != -1 && current != value) {
        emscripten_glUniform1i(found->second, value);
        current = value;
    }
}

// The barycentric wireframe's draw: the draw's triangles unindexed, each
// vertex followed by its corner's barycentric coordinates.
void DrawEdges(GLenum mode, GLsizei count, std::uintptr_t byteOffset) {
    MeshLayout m;
    const GLsizei triangles = TriangleCount(mode, count);
    if (triangles == 0 || !ReadMeshLayout(m)) {
        return;
    }
    const BufferCopy& elements = webGl.buffers[m.elementBuffer];
    const BufferCopy& vertices = webGl.buffers[m.arrayBuffer];
    const std::uint64_t key = (static_cast<std::uint64_t>(m.vao) << 40) ^
        (static_cast<std::uint64_t>(byteOffset) << 8) ^ static_cast<std::uint64_t>(count) ^
        (static_cast<std::uint64_t>(mode) << 60);
    EdgeMesh& e = webGl.edgeMeshes[key];
    const std::size_t stride = static_cast<std::size_t>(m.strideFloats);
    // The unindexed mesh is kept between draws and built again only when the index or vertex bytes
    // have a new generation.
    if (!e.made || e.elementGeneration != elements.generation || e.arrayGeneration != vertices.generation) {
        const std::size_t first = byteOffset / sizeof(GLuint);
        const std::size_t numIndices = elements.bytes.size() / sizeof(GLuint);
        const std::size_t numFloats = vertices.bytes.size() / sizeof(float);
        // Each vertex is copied whole and gets three floats more: a stride of 6 becomes 9, so two
        // triangles take 2 * 3 * 9 = 54 floats.
        const std::size_t outStride = stride + 3;
        std::vector<float> out(static_cast<std::size_t>(triangles) * 3 * outStride, 0.0f);
        for (std::size_t t = 0; t < static_cast<std::size_t>(triangles); ++t) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t at = CornerPosition(mode, first, t, k);
                GLuint index = 0;
                // A position past the end of the index copy reads as index 0, and a vertex that
                // does not fit in its copy leaves zeros, so neither reads outside the bytes.
                if (at < numIndices) {
                    std::memcpy(&index, elements.bytes.data() + at * sizeof(GLuint), sizeof(GLuint));
                }
                float* corner = out.data() + (t * 3 + static_cast<std::size_t>(k)) * outStride;
                const std::size_t from = static_cast<std::size_t>(index) * stride;
                if (from + stride <= numFloats) {
                    std::memcpy(corner, vertices.bytes.data() + from * sizeof(float), stride * sizeof(float));
                }
                // The rest of the three are still zero from the vector's fill: corner 1 gets 0, 1,
                // 0. Each coordinate thus falls to 0 along the edge opposite its corner.
                corner[stride + static_cast<std::size_t>(k)] = 1.0f;
            }
        }
        if (e.vao == 0) {
            emscripten_glGenVertexArrays(1, &e.vao);
            emscripten_glGenBuffers(1, &e.vbo);
        }
        // The array buffer binding is not part of a vertex array, so it is noted here and put back
        // once the attributes, which record the buffer bound at that moment, are set.
        const GLuint arrayBinding = BoundBuffer(GL_ARRAY_BUFFER);
        emscripten_glBindVertexArray(e.vao);
        emscripten_glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(out.size() * sizeof(float)), out.data(),
                                GL_STATIC_DRAW);
        const GLsizei outBytes = static_cast<GLsizei>(outStride * sizeof(float));
        auto attrib = [outBytes](GLuint location, std::size_t offsetFloats) {
            emscripten_glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, outBytes,
                                             reinterpret_cast<const void*>(offsetFloats * sizeof(float)));
            emscripten_glEnableVertexAttribArray(location);
        };
        // Offsets within a vertex are those of the source mesh, because its floats come first; the
        // barycentric coordinates start right after them, at stride.
        attrib(posAttribLoc, static_cast<std::size_t>(m.positionOffset));
        // A negative offset means no normals: the attribute stays disabled in this vertex array,
        // and the shader gets the current constant value instead.
        if (m.normalOffset >= 0) {
            attrib(normalAttribLoc, static_cast<std::size_t>(m.normalOffset));
        }
        attrib(barycentricAttribLoc, stride);
        emscripten_glBindBuffer(GL_ARRAY_BUFFER, arrayBinding);
        e.elementGeneration = elements.generation;
        e.arrayGeneration = vertices.generation;
        e.vertices = triangles * 3;
        e.made = true;
    }
    // Must come before the draw. The flag stays at 1 afterwards; PageGlDrawElements sets it back
    // to 0 before an ordinary draw.
    SetEdgesOnly(1);
    emscripten_glBindVertexArray(e.vao);
    emscripten_glDrawArrays(GL_TRIANGLES, 0, e.vertices);
    // The caller's vertex array is bound again, and with it the element buffer it holds, so later
    // draws find their own mesh.
    emscripten_glBindVertexArray(m.vao);
}
