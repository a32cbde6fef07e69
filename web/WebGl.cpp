/*
 * Stands in for a handful of desktop GL calls on WebGL2 and passes what it does not replace on to
 * Emscripten's emscripten_gl* functions. glBufferData and the map and unmap pair keep a byte copy
 * of each buffer with a change count, and glDrawElements uses those copies where it cannot draw
 * directly. It sends a triangle draw to DrawNormalLines when the normals program is current, to
 * DrawEdges when lines are asked for without the extension, and otherwise to GL. The textures and
 * edge meshes made from the copies are cached in gl and rebuilt when a count differs.
 * InstallWebGlShims must run before shaders are compiled, since it decides whether they get the
 * barycentric code.
 */
#include "WebGl.h"

#include "AppState.h"
#include "GlslEs.h"
#include "MeshTextures.h"

#include <emscripten.h>
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

// Desktop names WebGL2's headers do not have.
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_WRITE_ONLY 0x88B9

extern "C" {
void glPolygonMode(GLenum face, GLenum mode);
void* glMapBuffer(GLenum target, GLenum access);
}

namespace {

// What GL holds in one buffer, and a count of its changes.
struct BufferCopy {
    // Between glMapBuffer and glUnmapBuffer the caller writes straight into these bytes, so they
    // can be ahead of GL until the unmapping uploads them.
    std::vector<unsigned char> bytes;
    // Compared for equality with the count a cached texture or edge mesh was made at.
    unsigned generation = 0;
};

// A texture made from a buffer copy (MeshTextures.h), as of one generation of it.
struct MeshTexture {
    GLuint texture = 0;
    unsigned generation = 0;
    // Needed beside the generation: a new entry's 0 could match a copy whose count is still 0, and
    // an unfilled texture would pass as current.
    bool made = false;
};

// The barycentric wireframe's unindexed copy of one draw call's triangles.
struct EdgeMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    // Both buffers feed the unindexed vertices, so a change in either one makes the mesh stale.
    unsigned elementGeneration = 0;
    unsigned arrayGeneration = 0;
    bool made = false;
    GLsizei vertices = 0;
};

// Where the bound vertex array takes a draw's corners from.
struct MeshLayout {
    // Kept so that the replacement draws can bind the caller's vertex array again after using
    // their own.
    GLuint vao;
    GLuint elementBuffer;
    GLuint arrayBuffer;  // of the positions
    int strideFloats;    // floats from one vertex to the next
    int positionOffset;  // in floats
    int normalOffset;    // in floats; -1 when the normal is a constant
    GLfloat constantNormal[4];
};

// Locations of the normals program's own uniforms, for one program.
struct NormalsUniforms {
    // The locations below belong to this program alone; asking for another program replaces them
    // all.
    GLuint program = 0;
    GLint triangles = -1;
    GLint positions = -1;
    GLint normals = -1;
    GLint firstTriangle = -1;
    GLint stripMode = -1;
    GLint hasNormals = -1;
    GLint constantNormal = -1;
    GLint endsPerTriangle = -1;
};

// Which texture of which buffer: (buffer, kind, stride, offset or phase).
using TextureKey = std::tuple<GLuint, int, int, int>;
// The first two kinds hold float triples, one per vertex, keyed by stride and offset. The last two
// hold index triples, one per triangle, where the stride is 0 and the last key part is the phase
// of a list, or 0 for a strip.
enum TextureKind { positionTexels, normalTexels, listTexels, stripTexels };

// All of the shims' state: the browser's GL is one context for the page's life.
struct WebGlState {
    bool polygonModeExtension = false;  // WEBGL_polygon_mode found and used
    GLenum polygonMode = GL_FILL;       // as last set (the barycentric wireframe's switch)
    GLuint currentProgram = 0;
    std::unordered_map<GLuint, BufferCopy> buffers;
    GLuint mapped[2] = {0, 0};  // the buffer mapped on GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER
    std::map<TextureKey, MeshTexture> textures;
    GLuint emptyVao = 0;  // the normals' lines fetch everything; they read no attribute
    NormalsUniforms normals;
    std::unordered_map<GLuint, GLint> edgesOnlyLocation;  // per program
    std::unordered_map<GLuint, int> edgesOnlyValue;       // per program, as last set
    std::unordered_map<std::uint64_t, EdgeMesh> edgeMeshes;
};

WebGlState gl;

// Two ends per line: 3 normals give 6 and 3 edges give 6, so a triangle takes 12 with edges and 6
// without.
constexpr int normalEnds = 6;  // per triangle: its corners' 3 normals, 2 ends each
constexpr int edgeEnds = 6;    // and its 3 edges

// clang-format off
EM_JS(int, FindPolygonModeExtension, (), {
    var ext = GLctx.getExtension('WEBGL_polygon_mode');
    Module.kelmiraPolygonMode = ext;
    return ext ? 1 : 0;
});

// Uses the extension object that FindPolygonModeExtension left on Module, so it may be called only
// after that returned 1.
EM_JS(void, PolygonModeWebgl, (int face, int mode), {
    Module.kelmiraPolygonMode.polygonModeWEBGL(face, mode);
});
// clang-format on

const char* const vertexPrologue =
    "layout(location = 7) in vec3 kelmiraBarycentricIn; out vec3 kelmiraBarycentric;\n"
    "#define main kelmiraMain";
// The prologue's macro renames the shader's own main to kelmiraMain. It has to be undefined here
// before the real main, which calls the renamed one, can be written.
const char* const vertexEpilogue =
    "#undef main\n"
    "void main() { kelmiraMain(); kelmiraBarycentric = kelmiraBarycentricIn; }\n";
// A fragment is on an edge when one of its barycentric coordinates is within
// half a pixel of 0: the two triangles of an edge then make a line about a
// pixel wide, as GL's is.
const char* const fragmentPrologue =
    "in vec3 kelmiraBarycentric; uniform int kelmiraEdgesOnly;\n"
    "#define main kelmiraMain";
// step gives 1 where a coordinate is at least half its change per pixel, and a fragment goes only
// if all three give 1. With a change of 0.04 the limit is 0.02: a coordinate of 0.01 gives 0 and
// the fragment stays, while 0.3, 0.3, 0.4 is discarded.
const char* const fragmentEpilogue =
    "#undef main\n"
    "void main() {\n"
    "    kelmiraMain();\n"
    "    vec3 onEdge = step(0.5 * fwidth(kelmiraBarycentric), kelmiraBarycentric);\n"
    "    if (kelmiraEdgesOnly == 1 && min(onEdge.x, min(onEdge.y, onEdge.z)) > 0.5) discard;\n"
    "}\n";
// The shader text spells the location as a digit, so changing the constant means changing
// vertexPrologue too.
static_assert(barycentricAttribLoc == 7, "the prologue names location 7");

// True until InstallWebGlShims has found the extension, so a shader compiled before that gets the
// barycentric code as well.
bool Barycentric() { return !gl.polygonModeExtension; }

GLint Integer(GLenum name) {
    GLint value = 0;
    emscripten_glGetIntegerv(name, &value);
    return value;
}

// Any target but GL_ARRAY_BUFFER answers with the element array binding; the mapping functions
// rule out other targets through MappedSlot.
GLuint BoundBuffer(GLenum target) {
    return static_cast<GLuint>(
        Integer(target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING));
}

// Index into gl.mapped, or -1 for a target that cannot be mapped here.
int MappedSlot(GLenum target) { return target == GL_ARRAY_BUFFER ? 0 : target == GL_ELEMENT_ARRAY_BUFFER ? 1 : -1; }

GLint AttribInteger(GLuint index, GLenum name) {
    GLint value = 0;
    emscripten_glGetVertexAttribiv(index, name, &value);
    return value;
}

// With a buffer bound, the attribute's "pointer" is a byte offset into it: 12 bytes is float 3.
int AttribOffsetFloats(GLuint index) {
    void* pointer = nullptr;
    emscripten_glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(pointer) / sizeof(float));
}

// The layout the positions (location 0) and normals (location 2) have in
// the bound vertex array; false when they are not float triples of one buffer.
bool ReadMeshLayout(MeshLayout& m) {
    m.vao = static_cast<GLuint>(Integer(GL_VERTEX_ARRAY_BINDING));
    m.elementBuffer = BoundBuffer(GL_ELEMENT_ARRAY_BUFFER);
    m.arrayBuffer = static_cast<GLuint>(AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING));
    // Without a vertex array, an index buffer and an enabled position attribute there are no
    // corners to look up, and the caller draws nothing.
    if (m.vao == 0 || m.elementBuffer == 0 || m.arrayBuffer == 0 ||
        AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_ENABLED) == 0) {
        return false;
    }
    const GLint strideBytes = AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_STRIDE);
    // GL takes a stride of 0 to mean tightly packed, which for a position is 3 floats. A stride of
    // 24 bytes gives 6.
    m.strideFloats = strideBytes == 0 ? 3 : strideBytes / static_cast<GLint>(sizeof(float));
    m.positionOffset = AttribOffsetFloats(posAttribLoc);
    m.normalOffset = -1;
    if (AttribInteger(normalAttribLoc, GL_VERTEX_ATTRIB_ARRAY_ENABLED) != 0) {
        // Normals must share the positions' buffer, because both replacement draws read the two
        // from the one copy in arrayBuffer.
        if (static_cast<GLuint>(AttribInteger(normalAttribLoc, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)) !=
            m.arrayBuffer) {
            return false;
        }
        m.normalOffset = AttribOffsetFloats(normalAttribLoc);
    }
    // Read even when the array is enabled, but it matters only where normalOffset stays -1.
    emscripten_glGetVertexAttribfv(normalAttribLoc, GL_CURRENT_VERTEX_ATTRIB, m.constantNormal);
    // Both buffers need a copy in memory. The callers then index gl.buffers without checking
    // again.
    return gl.buffers.count(m.elementBuffer) != 0 && gl.buffers.count(m.arrayBuffer) != 0;
}

// The texture of a buffer copy, made again when the buffer changed since.
GLuint MeshTextureOf(GLuint buffer, TextureKind kind, int stride, int offset) {
    MeshTexture& t = gl.textures[TextureKey(buffer, kind, stride, offset)];
    const BufferCopy& copy = gl.buffers[buffer];
    if (t.made && t.generation == copy.generation) {
        return t.texture;
    }
    // The texture name is made once and kept; later generations only refill it.
    if (t.texture == 0) {
        emscripten_glGenTextures(1, &t.texture);
    }
    emscripten_glBindTexture(GL_TEXTURE_2D, t.texture);
    // Without these the texture would be incomplete: it has no mipmaps for the default filter, and
    // integer texels cannot be filtered linearly.
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A texel is three 4-byte values, so any row length is a multiple of 4 and GL expects no
    // padding between rows.
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (kind == positionTexels || kind == normalTexels) {
        const std::vector<float> texels = VertexVec3Texels(copy.bytes.data(), copy.bytes.size(), stride, offset);
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, meshTextureRow,
                                static_cast<GLsizei>(MeshTextureRows(texels.size())), 0, GL_RGB, GL_FLOAT,
                                texels.data());
    } else {
        const std::vector<std::uint32_t> texels =
            TriangleTexels(copy.bytes.data(), copy.bytes.size(), kind == stripTexels, offset);
        // An integer format keeps the indices exact; it needs GL_RGB_INTEGER as the source format.
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32UI, meshTextureRow,
                                static_cast<GLsizei>(MeshTextureRows(texels.size())), 0, GL_RGB_INTEGER,
                                GL_UNSIGNED_INT, texels.data());
    }
    t.generation = copy.generation;
    t.made = true;
    return t.texture;
}

const NormalsUniforms& NormalsUniformsOf(GLuint program) {
    // Looks the names up only when the program changes. A name the program does not have gives -1,
    // which glUniform calls silently ignore.
    if (gl.normals.program != program) {
        gl.normals.program = program;
        gl.normals.triangles = emscripten_glGetUniformLocation(program, "meshTriangles");
        gl.normals.positions = emscripten_glGetUniformLocation(program, "meshPositions");
        gl.normals.normals = emscripten_glGetUniformLocation(program, "meshNormals");
        gl.normals.firstTriangle = emscripten_glGetUniformLocation(program, "firstTriangle");
        gl.normals.stripMode = emscripten_glGetUniformLocation(program, "stripMode");
        gl.normals.hasNormals = emscripten_glGetUniformLocation(program, "hasNormals");
        gl.normals.constantNormal = emscripten_glGetUniformLocation(program, "constantNormal");
        gl.normals.endsPerTriangle = emscripten_glGetUniformLocation(program, "endsPerTriangle");
    }
    return gl.normals;
}

// Each index after a strip's first two adds a triangle, so 5 indices make 3. A list of 7 makes 2
// and the odd index is dropped.
GLsizei TriangleCount(GLenum mode, GLsizei count) {
    if (mode == GL_TRIANGLE_STRIP) {
        return count >= 3 ? count - 2 : 0;
    }
    return count / 3;
}

void BindTexture(GLenum unit, GLuint texture) {
    emscripten_glActiveTexture(unit);
    emscripten_glBindTexture(GL_TEXTURE_2D, texture);
}

// The normals program's draw: for each triangle, its normals' line ends and,
// when the frame asks for edges, its edges'.
void DrawNormalLines(GLenum mode, GLsizei count, std::uintptr_t byteOffset) {
    MeshLayout m;
    const GLsizei triangles = TriangleCount(mode, count);
    if (triangles == 0 || !ReadMeshLayout(m)) {
        return;
    }
    const bool strip = mode == GL_TRIANGLE_STRIP;
    // The draw's offset is in bytes of 4-byte indices: 24 is index 6.
    const int firstIndex = static_cast<int>(byteOffset / sizeof(GLuint));
    const NormalsUniforms& u = NormalsUniformsOf(gl.currentProgram);
    // All made first: making one binds it to the active unit.
    const GLuint triangleTexture =
        MeshTextureOf(m.elementBuffer, strip ? stripTexels : listTexels, 0, strip ? 0 : firstIndex % 3);
    const GLuint positionTexture = MeshTextureOf(m.arrayBuffer, positionTexels, m.strideFloats, m.positionOffset);
    const GLuint normalTexture =
        m.normalOffset >= 0 ? MeshTextureOf(m.arrayBuffer, normalTexels, m.strideFloats, m.normalOffset) : 0;
    BindTexture(GL_TEXTURE0, triangleTexture);
    BindTexture(GL_TEXTURE1, positionTexture);
    BindTexture(GL_TEXTURE2, normalTexture);
    // Leaves unit 0 active, so that a later bind by other code does not displace the textures on
    // units 1 and 2.
    emscripten_glActiveTexture(GL_TEXTURE0);
    emscripten_glUniform1i(u.triangles, 0);
    emscripten_glUniform1i(u.positions, 1);
    emscripten_glUniform1i(u.normals, 2);
    emscripten_glUniform1i(u.firstTriangle, strip ? firstIndex : firstIndex / 3);
    emscripten_glUniform1i(u.stripMode, strip ? 1 : 0);
    emscripten_glUniform1i(u.hasNormals, m.normalOffset >= 0 ? 1 : 0);
    emscripten_glUniform3f(u.constantNormal, m.constantNormal[0], m.constantNormal[1], m.constantNormal[2]);
    // Without edges (normal mode 2) a triangle is its normals alone.
    GLint drawEdges = 1;
    if (drawEdgesLoc != -1) {
        emscripten_glGetUniformiv(gl.currentProgram, drawEdgesLoc, &drawEdges);
    }
    if (gl.emptyVao == 0) {
        emscripten_glGenVertexArrays(1, &gl.emptyVao);
    }
    const GLint ends = drawEdges == 1 ? normalEnds + edgeEnds : normalEnds;
    emscripten_glUniform1i(u.endsPerTriangle, ends);
    emscripten_glBindVertexArray(gl.emptyVao);
    // One draw covers the mesh: 100 triangles with edges are 1200 line ends, which is 600 lines.
    emscripten_glDrawArrays(GL_LINES, 0, ends * triangles);
    // The caller's vertex array also carries its index buffer binding, which the next draw's
    // ReadMeshLayout asks for.
    emscripten_glBindVertexArray(m.vao);
}

// Corner k (0 to 2) of triangle t of a draw, in the order a geometry shader
// gets it: a strip's odd triangles swap their first two corners, so every
// triangle keeps the strip's winding.
std::size_t CornerPosition(GLenum mode, std::size_t first, std::size_t t, int k) {
    // With first 0, triangle 1 of a strip reads positions 2, 1, 3 instead of 1, 2, 3. The result
    // is a position in the index buffer, not a vertex number.
    if (mode == GL_TRIANGLE_STRIP) {
        const std::size_t j = (t % 2 == 1 && k < 2) ? static_cast<std::size_t>(1 - k) : static_cast<std::size_t>(k);
        return first + t + j;
    }
    return first + 3 * t + static_cast<std::size_t>(k);
}

// Sets the current program's switch, going to GL only when the value differs from the one last
// set. Does nothing without a program or where the program lacks the uniform.
void SetEdgesOnly(int value) {
    const GLuint program = gl.currentProgram;
    if (program == 0) {
        return;
    }
    auto found = gl.edgesOnlyLocation.find(program);
    if (found == gl.edgesOnlyLocation.end()) {
        found =
            gl.edgesOnlyLocation.emplace(program, emscripten_glGetUniformLocation(program, "kelmiraEdgesOnly")).first;
    }
    // Starts from 0 because GL sets a program's uniforms to 0 when it links.
    int& current = gl.edgesOnlyValue.emplace(program, 0).first->second;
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
    const BufferCopy& elements = gl.buffers[m.elementBuffer];
    const BufferCopy& vertices = gl.buffers[m.arrayBuffer];
    const std::uint64_t key = (static_cast<std::uint64_t>(m.vao) << 40) ^
        (static_cast<std::uint64_t>(byteOffset) << 8) ^ static_cast<std::uint64_t>(count) ^
        (static_cast<std::uint64_t>(mode) << 60);
    EdgeMesh& e = gl.edgeMeshes[key];
    const std::size_t stride = static_cast<std::size_t>(m.strideFloats);
    // The mesh is kept between frames, so a draw whose buffers have not changed goes straight to
    // the drawing below.
    if (!e.made || e.elementGeneration != elements.generation || e.arrayGeneration != vertices.generation) {
        const std::size_t first = byteOffset / sizeof(GLuint);
        const std::size_t numIndices = elements.bytes.size() / sizeof(GLuint);
        const std::size_t numFloats = vertices.bytes.size() / sizeof(float);
        // Each vertex is copied whole and gets three more floats. With a stride of 6 that makes 9,
        // and two triangles fill 2 * 3 * 9 = 54 floats.
        const std::size_t outStride = stride + 3;
        // The zeros matter: they are the two barycentric coordinates not set for a corner, and
        // what remains where a vertex cannot be read.
        std::vector<float> out(static_cast<std::size_t>(triangles) * 3 * outStride, 0.0f);
        for (std::size_t t = 0; t < static_cast<std::size_t>(triangles); ++t) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t at = CornerPosition(mode, first, t, k);
                GLuint index = 0;
                // A position past the end of the indices falls back to vertex 0, so the copy is
                // never read out of bounds.
                if (at < numIndices) {
                    std::memcpy(&index, elements.bytes.data() + at * sizeof(GLuint), sizeof(GLuint));
                }
                float* corner = out.data() + (t * 3 + static_cast<std::size_t>(k)) * outStride;
                const std::size_t from = static_cast<std::size_t>(index) * stride;
                // A vertex that does not lie wholly inside the buffer keeps its zeros.
                if (from + stride <= numFloats) {
                    std::memcpy(corner, vertices.bytes.data() + from * sizeof(float), stride * sizeof(float));
                }
                // Corner 0 gets (1, 0, 0), corner 1 (0, 1, 0) and corner 2 (0, 0, 1), so a
                // coordinate falls to 0 on the edge opposite its corner. Shared vertices could not
                // hold this for every triangle, hence the unindexed copy.
                corner[stride + static_cast<std::size_t>(k)] = 1.0f;
            }
        }
        if (e.vao == 0) {
            emscripten_glGenVertexArrays(1, &e.vao);
            emscripten_glGenBuffers(1, &e.vbo);
        }
        // The GL_ARRAY_BUFFER binding is not part of a vertex array, so binding the old one again
        // does not restore it; it is put back by hand below.
        const GLint arrayBinding = Integer(GL_ARRAY_BUFFER_BINDING);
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
        // Since vertices are copied whole, the offsets read from the caller's layout hold in the
        // new buffer too.
        attrib(posAttribLoc, static_cast<std::size_t>(m.positionOffset));
        // Left disabled, the attribute takes its constant value, which belongs to the context and
        // so is the same under this vertex array.
        if (m.normalOffset >= 0) {
            attrib(normalAttribLoc, static_cast<std::size_t>(m.normalOffset));
        }
        attrib(barycentricAttribLoc, stride);
        emscripten_glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBinding));
        e.elementGeneration = elements.generation;
        e.arrayGeneration = vertices.generation;
        e.vertices = triangles * 3;
        e.made = true;
    }
    // Stays on for this program until a later glDrawElements that does not come here turns it off.
    SetEdgesOnly(1);
    emscripten_glBindVertexArray(e.vao);
    emscripten_glDrawArrays(GL_TRIANGLES, 0, e.vertices);
    emscripten_glBindVertexArray(m.vao);
}

}  // namespace

// With barycentricWireframe set, the extension is not even asked for.
void InstallWebGlShims(bool barycentricWireframe) {
    gl.polygonModeExtension = !barycentricWireframe && FindPolygonModeExtension() != 0;
}

const char* WireframeMethod() { return gl.polygonModeExtension ? "WEBGL_polygon_mode" : "barycentric edges"; }

extern "C" {

void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    std::string source;
    for (GLsizei i = 0; i < count; ++i) {
        // As in desktop GL, a missing or negative length means the string ends at its null
        // character.
        if (lengths != nullptr && lengths[i] >= 0) {
            source.append(strings[i], static_cast<std::size_t>(lengths[i]));
        } else {
            source.append(strings[i]);
        }
    }
    std::string es;
    if (Barycentric()) {
        // The two stages get different code around their main, so the shader's type is asked from
        // GL.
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

void glPolygonMode(GLenum face, GLenum mode) {
    // Recorded in either case, though only the barycentric path in glDrawElements reads it.
    gl.polygonMode = mode;
    if (gl.polygonModeExtension) {
        PolygonModeWebgl(static_cast<int>(face), static_cast<int>(mode));
    }
}

// Updates the copy first, then always passes the call on, so a negative size or a missing buffer
// is left for GL to report.
void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    const GLuint buffer = BoundBuffer(target);
    if (buffer != 0 && size >= 0) {
        BufferCopy& copy = gl.buffers[buffer];
        if (ReplaceBufferBytes(copy.bytes, data, static_cast<std::size_t>(size))) {
            ++copy.generation;  // the textures and edges made from it are made again
        }
    }
    emscripten_glBufferData(target, size, data, usage);
}

void* glMapBuffer(GLenum target, GLenum access) {
    const int slot = MappedSlot(target);
    const GLuint buffer = BoundBuffer(target);
    // Refuses a second mapping on the same target until the first is unmapped, and a buffer that
    // glBufferData has not yet filled.
    if (slot < 0 || access != GL_WRITE_ONLY || buffer == 0 || gl.mapped[slot] != 0 || gl.buffers.count(buffer) == 0) {
        return nullptr;
    }
    BufferCopy& copy = gl.buffers[buffer];
    gl.mapped[slot] = buffer;
    static unsigned char nothing;  // an empty buffer still maps somewhere
    return copy.bytes.empty() ? &nothing : copy.bytes.data();
}

GLboolean glUnmapBuffer(GLenum target) {
    const int slot = MappedSlot(target);
    // The buffer that was mapped must be bound to the same target again, since the upload below
    // goes to whatever is bound.
    if (slot < 0 || gl.mapped[slot] == 0 || gl.mapped[slot] != BoundBuffer(target)) {
        return GL_FALSE;
    }
    BufferCopy& copy = gl.buffers[gl.mapped[slot]];
    gl.mapped[slot] = 0;
    // Writes through the pointer go unseen, so any unmapping counts as a change.
    ++copy.generation;
    if (!copy.bytes.empty()) {
        emscripten_glBufferSubData(target, 0, static_cast<GLsizeiptr>(copy.bytes.size()), copy.bytes.data());
    }
    return GL_TRUE;
}

void glUseProgram(GLuint program) {
    // Kept here so that a draw can tell its program without asking GL.
    gl.currentProgram = program;
    emscripten_glUseProgram(program);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    // The replacement draws read the index copy as 32-bit values, so other index types go to GL
    // unchanged.
    const bool triangles = (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP) && type == GL_UNSIGNED_INT;
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(indices);
    // The test against 0 keeps a draw without a program from matching a programNormals that is
    // itself 0.
    if (triangles && gl.currentProgram != 0 && gl.currentProgram == programNormals) {
        DrawNormalLines(mode, count, offset);
        return;
    }
    if (Barycentric()) {
        if (triangles && gl.polygonMode == GL_LINE) {
            DrawEdges(mode, count, offset);
            return;
        }
        // A switch left at 1 would spoil filled draws: with no array on location 7 the coordinates
        // are constant, all three steps give 1, and every fragment is discarded.
        SetEdgesOnly(0);
    }
    emscripten_glDrawElements(mode, count, type, indices);
}

}  // extern "C"
