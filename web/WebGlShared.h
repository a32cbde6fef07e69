// The page's GL stand-ins (WebGl.h) share this: the shims' one state and
// the GL queries and mesh textures more than one of them needs. Only web/'s
// shim files include it.
#pragma once

#include "GlEntryPoints.h"
#include "WebGl.h"

// WebGL's own calls (emscripten_gl*), which the stand-ins are made of.
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

// What GL holds in one buffer, and a count of its changes.
struct BufferCopy {
    std::vector<unsigned char> bytes;
    unsigned generation = 0;
};

// A texture made from a buffer copy (MeshTextures.h), as of one generation of it.
struct MeshTexture {
    GLuint texture = 0;
    unsigned generation = 0;
    bool made = false;
};

// The barycentric wireframe's unindexed copy of one draw call's triangles.
struct EdgeMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    unsigned elementGeneration = 0;
    unsigned arrayGeneration = 0;
    bool made = false;
    GLsizei vertices = 0;
};

// Where the bound vertex array takes a draw's corners from.
struct MeshLayout {
    GLuint vao;
    GLuint elementBuffer;
    GLuint arrayBuffer;  // of the positions
    int strideFloats;    // floats from one vertex to the next
    int positionOffset;  // in floats
    int normalOffset;    // in floats; -1 when the normal is a constant
    GLfloat constantNormal[4];
};

// A vertex array's layout as last asked of GL, and the count of layout
// changes then: asked again when the count has moved.
struct KnownLayout {
    MeshLayout layout{};
    unsigned changes = 0;
    bool asked = false;
    bool valid = false;
};

// Locations of the normals program's own uniforms, for one program.
struct NormalsUniforms {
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

// The normal lines' element buffer, in a vertex array of its own: for each
// triangle t, the lines between the points 9t to 9t + 8 that the vertex
// shader makes (NormalLines.cpp), as many triangles as the largest draw so far.
struct LinePattern {
    GLuint vao = 0;
    GLuint buffer = 0;
    GLsizei triangles = 0;
};

// Which texture of which buffer: (buffer, kind, stride or strip length,
// offset, phase or first index, strips of a run).
using TextureKey = std::tuple<GLuint, int, int, int, int>;
enum TextureKind { positionTexels, normalTexels, listTexels, stripTexels, runTexels };

// One part's strip draws in one pass of a frame (the floor's rows), as they
// come: what drew them, where the first began and how many followed it.
struct SeenRun {
    const void* part = nullptr;  // the scene's part (SceneRender.h); null outside a frame's parts
    int passIndex = -1;
    GLuint vao = 0;
    GLuint program = 0;
    GLuint elements = 0;
    unsigned generation = 0;  // of the element buffer
    GLsizei length = 0;       // indices a strip
    std::uintptr_t firstByte = 0;
    int strips = 0;
};

// The run's strips joined into one element buffer (MeshTextures.h).
struct JoinedStripsBuffer {
    GLuint buffer = 0;
    unsigned generation = 0;
    GLsizei count = 0;
    bool made = false;
};

// All of the shims' state: the browser's GL is one context for the page's life.
struct WebGlState {
    bool polygonModeExtension = false;  // WEBGL_polygon_mode found and used
    GLenum polygonMode = GL_FILL;       // as last set (the barycentric wireframe's switch)
    GLuint currentProgram = 0;
    std::unordered_map<GLuint, BufferCopy> buffers;
    GLuint mapped[2] = {0, 0};  // the buffer mapped on GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER
    std::map<TextureKey, MeshTexture> textures;
    GLuint emptyVao = 0;          // the normals' lines fetch everything; they read no attribute
    LinePattern linePatterns[2];  // normals alone; normals and edges
    GLuint olderBlockNoted = 0;   // the program last said to be an older normals block
    NormalsUniforms normals;
    std::unordered_map<GLuint, GLint> edgesOnlyLocation;  // per program
    std::unordered_map<GLuint, int> edgesOnlyValue;       // per program, as last set
    std::unordered_map<GLuint, KnownLayout> layouts;      // per vertex array
    // The strip runs: the one being drawn, each part's and pass's of the
    // frame before, and what is left of a run drawn whole at its first strip.
    SeenRun currentRun;
    std::vector<SeenRun> learnedRuns;
    SeenRun coveredRun;
    int coveredLeft = 0;
    std::map<TextureKey, JoinedStripsBuffer> joined;
    std::unordered_map<std::uint64_t, EdgeMesh> edgeMeshes;
};

extern WebGlState webGl;

bool Barycentric();
GLint Integer(GLenum name);
// The bound buffer and vertex array, as the page noted them (no GL query).
GLuint BoundBuffer(GLenum target);
GLuint BoundVertexArray();
// 0 for GL_ARRAY_BUFFER, 1 for GL_ELEMENT_ARRAY_BUFFER, else -1.
int MappedSlot(GLenum target);
bool ReadMeshLayout(MeshLayout& m);
GLuint MeshTextureOf(GLuint buffer, TextureKind kind, int stride, int offset, int strips = 1);
GLsizei TriangleCount(GLenum mode, GLsizei count);

// glDrawElements' two other draws (NormalLines.cpp, EdgesDraw.cpp), and the
// fragment shaders' edges-only switch for the current program.
// strips > 1: a run of that many strips of count indices from byteOffset.
void DrawNormalLines(GLenum mode, GLsizei count, std::uintptr_t byteOffset, int strips = 1);
void DrawEdges(GLenum mode, GLsizei count, std::uintptr_t byteOffset);
void SetEdgesOnly(int value);
