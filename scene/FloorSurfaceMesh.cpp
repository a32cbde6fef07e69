/*
 * Turns the floor and surface grids into GL buffers and draws them as triangle strips. A build
 * generates the mesh for the current meshResolution into shared scratch arrays, and Upload copies
 * them into that mesh's buffers. InitializeFloorAndSurfaceBuffers must run first, then a build,
 * then binding and drawing. Drawing reads meshResolution again, so both meshes must be rebuilt
 * after it changes, or the strip counts and lengths would not fit the uploaded indices.
 */
#include "FloorSurfaceMesh.h"

#include "AppState.h"
#include "FloorSurfaceGeometry.h"
#include "GlDrawObserver.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

GLuint floorVao = 0;
GLuint surfaceVao = 0;
GLuint floorVbo = 0;
GLuint surfaceVbo = 0;
GLuint floorEbo = 0;
GLuint surfaceEbo = 0;
GlGeomCounts floorGlCounts;
GlGeomCounts surfaceGlCounts;

namespace {

// Build-time scratch, kept between builds so a resolution change reuses it.
std::vector<float> vertexScratch;
std::vector<std::uint32_t> indexScratch;

using Clock = std::chrono::steady_clock;

// glVertexAttribPointer takes a byte offset into the bound buffer in the form of a pointer.
const void* ByteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The scratch arrays into the mesh's buffers; the build began at `start`.
void Upload(GLuint vao, GLuint vbo, GLuint ebo, Clock::time_point start, GlGeomCounts& counts) {
    const auto vertexBytes = static_cast<GLsizeiptr>(vertexScratch.size() * sizeof(float));
    const auto indexBytes = static_cast<GLsizeiptr>(indexScratch.size() * sizeof(std::uint32_t));
    // The element buffer binding belongs to the vertex array, so vao is bound before ebo;
    // otherwise the mesh bound earlier would get this index buffer.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Replaces the buffer's whole storage and copies the data before returning, so the scratch
    // arrays can be refilled for the other mesh straight away.
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertexScratch.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indexScratch.data(), GL_STATIC_DRAW);
    ++counts.uploads;
    counts.uploadedBytes = static_cast<long long>(vertexBytes) + static_cast<long long>(indexBytes);
    // The clock started before the vertices were generated, so this covers generation as well as
    // the calls above, but not work the driver puts off.
    counts.uploadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// n strips of `length` indices each from the bound `vao`, one draw call per
// strip.
int DrawStrips(GLuint vao, int n, int length, GlGeomCounts& counts) {
    // Strips lie back to back in the index buffer: with 10 indices of 4 bytes each, strip 3 starts
    // at byte 120.
    const std::size_t stripBytes = static_cast<std::size_t>(length) * sizeof(GLuint);
    int calls = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t offset = stripBytes * static_cast<std::size_t>(i);
        DrawIndexed({vao, GL_TRIANGLE_STRIP, length, GL_UNSIGNED_INT, offset});
        ++calls;
    }
    counts.drawCalls += calls;
    return calls;
}

void Vec3Attrib(GLuint location, GLsizei stride, std::size_t offset) {
    // Records the buffer bound to GL_ARRAY_BUFFER at this moment in the bound vertex array, so the
    // caller binds both first.
    glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(offset));
    glEnableVertexAttribArray(location);
}

}  // namespace

void InitializeFloorAndSurfaceBuffers() {
    GLuint vaos[2];
    GLuint vbos[2];
    GLuint ebos[2];
    glGenVertexArrays(2, vaos);
    glGenBuffers(2, vbos);
    glGenBuffers(2, ebos);
    floorVao = vaos[0];
    surfaceVao = vaos[1];
    floorVbo = vbos[0];
    surfaceVbo = vbos[1];
    floorEbo = ebos[0];
    surfaceEbo = ebos[1];

    constexpr GLsizei floorStride = floorFloatsPerVertex * sizeof(float);
    glBindVertexArray(floorVao);
    glBindBuffer(GL_ARRAY_BUFFER, floorVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, floorEbo);
    Vec3Attrib(posAttribLoc, floorStride, 0);

    constexpr GLsizei surfaceStride = surfaceFloatsPerVertex * sizeof(float);
    glBindVertexArray(surfaceVao);
    glBindBuffer(GL_ARRAY_BUFFER, surfaceVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, surfaceEbo);
    Vec3Attrib(posAttribLoc, surfaceStride, 0);
    // The normal follows the three position floats, 12 bytes into each vertex.
    Vec3Attrib(normalAttribLoc, surfaceStride, 3 * sizeof(float));
}

void BuildFloorMesh() {
    const Clock::time_point start = Clock::now();
    const int n = meshResolution;
    // The size must be exact, not just large enough: Upload sends size() elements, and the scratch
    // may still hold the other mesh's longer data.
    vertexScratch.resize(static_cast<std::size_t>(floorFloatsPerVertex * FloorNumVertices(n)));
    indexScratch.resize(static_cast<std::size_t>(FloorNumIndices(n)));
    GenerateFloorVertices(n, vertexScratch.data(), static_cast<int>(vertexScratch.size()));
    GenerateFloorIndices(n, indexScratch.data(), static_cast<int>(indexScratch.size()));
    Upload(floorVao, floorVbo, floorEbo, start, floorGlCounts);
}

void BuildSurfaceMesh() {
    const Clock::time_point start = Clock::now();
    const int n = meshResolution;
    vertexScratch.resize(static_cast<std::size_t>(surfaceFloatsPerVertex * SurfaceNumVertices(n)));
    indexScratch.resize(static_cast<std::size_t>(SurfaceNumIndices(n)));
    GenerateSurfaceVertices(n, vertexScratch.data(), static_cast<int>(vertexScratch.size()));
    GenerateSurfaceIndices(n, indexScratch.data(), static_cast<int>(indexScratch.size()));
    Upload(surfaceVao, surfaceVbo, surfaceEbo, start, surfaceGlCounts);
}

void BindFloor() {
    glBindVertexArray(floorVao);
    // A constant attribute value is context state, not part of the vertex array, and it takes
    // effect because floorVao leaves the array at this location disabled.
    glVertexAttrib3f(normalAttribLoc, 0.0f, 1.0f, 0.0f);
}

void BindSurface() { glBindVertexArray(surfaceVao); }

int DrawFloorStrips() { return DrawStrips(floorVao, meshResolution, FloorStripLength(meshResolution), floorGlCounts); }

int DrawSurfaceStrips() {
    return DrawStrips(surfaceVao, meshResolution, SurfaceStripLength(meshResolution), surfaceGlCounts);
}
