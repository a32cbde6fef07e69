#include "WebGlShared.h"

#include "AppState.h"
#include "MeshTextures.h"

#include <emscripten.h>

// Entries in its maps are created on first use, and nothing in this file removes them.
WebGlState webGl;

namespace {

// clang-format off
EM_JS(int, FindPolygonModeExtension, (), {
    var ext = GLctx.getExtension('WEBGL_polygon_mode');
    Module.kelmiraPolygonMode = ext;
    return ext ? 1 : 0;
});

// The bindings the shims need, noted as they are made: asking WebGL
// (getParameter) waits for the GPU process in every draw. Each vertex array
// keeps its own element buffer, as GL's do; `changes` counts every call that
// may change a vertex array's attributes, and `normal` is the constant
// normal (null when set other than by vertexAttrib3f).
EM_JS(void, TrackBindings, (), {
    var gl = GLctx;
    var s = {vao: null, array: null, elements: null, changes: 0, normal: [0, 0, 0]};
    Module.kelmiraBindings = s;
    var wrap = function(name, before) {
        var call = gl[name];
        gl[name] = function() {
            before.apply(null, arguments);
            return call.apply(gl, arguments);
        };
    };
    wrap('bindVertexArray', function(vao) { s.vao = vao; });
    wrap('bindBuffer', function(target, buffer) {
        if (target == 0x8892) s.array = buffer;
        if (target == 0x8893) {
            if (s.vao) s.vao.kelmiraElements = buffer; else s.elements = buffer;
        }
    });
    wrap('deleteBuffer', function(buffer) {
        if (buffer && s.array === buffer) s.array = null;
        if (buffer && s.elements === buffer) s.elements = null;
        if (buffer && s.vao && s.vao.kelmiraElements === buffer) s.vao.kelmiraElements = null;
        ++s.changes;
    });
    wrap('deleteVertexArray', function(vao) {
        if (vao && s.vao === vao) s.vao = null;
        ++s.changes;
    });
    ['vertexAttribPointer', 'vertexAttribIPointer', 'enableVertexAttribArray', 'disableVertexAttribArray']
        .forEach(function(name) { wrap(name, function() { ++s.changes; }); });
    wrap('vertexAttrib3f', function(index, x, y, z) { if (index == 2) s.normal = [x, y, z]; });
    ['vertexAttrib1f', 'vertexAttrib2f', 'vertexAttrib4f', 'vertexAttrib3fv', 'vertexAttrib4fv']
        .forEach(function(name) { wrap(name, function(index) { if (index == 2) s.normal = null; }); });
});

// The bound vertex array, its element buffer and the array buffer (0 for
// none), the count of layout changes, and whether the constant normal is
// known (it is then in normal).
EM_JS(int, ReadBindings, (unsigned* names, float* normal), {
    var s = Module.kelmiraBindings;
    var name = function(object) { return object ? object.name : 0; };
    var elements = s.vao ? s.vao.kelmiraElements : s.elements;
    HEAPU32[names >> 2] = name(s.vao);
    HEAPU32[(names >> 2) + 1] = name(elements);
    HEAPU32[(names >> 2) + 2] = name(s.array);
    HEAPU32[(names >> 2) + 3] = s.changes;
    if (!s.normal) return 0;
    HEAPF32[normal >> 2] = s.normal[0];
    HEAPF32[(normal >> 2) + 1] = s.normal[1];
    HEAPF32[(normal >> 2) + 2] = s.normal[2];
    return 1;
});
// clang-format on

struct Bindings {
    unsigned names[4] = {0, 0, 0, 0};  // vertex array, element buffer, array buffer, changes
    float normal[3] = {0, 0, 0};
    bool normalKnown = false;
};

Bindings CurrentBindings() {
    Bindings b;
    b.normalKnown = ReadBindings(b.names, b.normal) != 0;
    return b;
}

GLint AttribInteger(GLuint index, GLenum name) {
    GLint value = 0;
    emscripten_glGetVertexAttribiv(index, name, &value);
    return value;
}

int AttribOffsetFloats(GLuint index) {
    void* pointer = nullptr;
    emscripten_glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(pointer) / sizeof(float));
}

}  // namespace

// Also true before InstallWebGlShims has run, as the flag starts false.
bool Barycentric() { return !webGl.polygonModeExtension; }

GLint Integer(GLenum name) {
    GLint value = 0;
    emscripten_glGetIntegerv(name, &value);
    return value;
}

GLuint BoundBuffer(GLenum target) {
    const Bindings b = CurrentBindings();
    return target == GL_ARRAY_BUFFER ? b.names[2] : target == GL_ELEMENT_ARRAY_BUFFER ? b.names[1] : 0;
}

GLuint BoundVertexArray() { return CurrentBindings().names[0]; }

// The result indexes webGl.mapped, so -1 has to be tested for first.
int MappedSlot(GLenum target) { return target == GL_ARRAY_BUFFER ? 0 : target == GL_ELEMENT_ARRAY_BUFFER ? 1 : -1; }

namespace {

// What ReadMeshLayout asks of GL, for the bound vertex array `vao`.
bool AskMeshLayout(GLuint vao, GLuint elementBuffer, MeshLayout& m) {
    m.vao = vao;
    m.elementBuffer = elementBuffer;
    m.arrayBuffer = static_cast<GLuint>(AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING));
    if (m.vao == 0 || m.elementBuffer == 0 || m.arrayBuffer == 0 ||
        AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_ENABLED) == 0) {
        return false;
    }
    const GLint strideBytes = AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_STRIDE);
    m.strideFloats = strideBytes == 0 ? 3 : strideBytes / static_cast<GLint>(sizeof(float));
    m.positionOffset = AttribOffsetFloats(posAttribLoc);
    m.normalOffset = -1;
    if (AttribInteger(normalAttribLoc, GL_VERTEX_ATTRIB_ARRAY_ENABLED) != 0) {
        if (static_cast<GLuint>(AttribInteger(normalAttribLoc, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)) !=
            m.arrayBuffer) {
            return false;
        }
        m.normalOffset = AttribOffsetFloats(normalAttribLoc);
    }
    emscripten_glGetVertexAttribfv(normalAttribLoc, GL_CURRENT_VERTEX_ATTRIB, m.constantNormal);
    return true;
}

}  // namespace

// The layout the positions (location 0) and normals (location 2) have in
// the bound vertex array; false when they are not float triples of one
// buffer. Asked of GL once a vertex array and layout: the draws of a frame
// after that ask nothing.
bool ReadMeshLayout(MeshLayout& m) {
    const Bindings b = CurrentBindings();
    KnownLayout& known = webGl.layouts[b.names[0]];
    if (!known.asked || known.changes != b.names[3] || known.layout.elementBuffer != b.names[1]) {
        known.valid = AskMeshLayout(b.names[0], b.names[1], known.layout);
        known.changes = b.names[3];
        known.asked = true;
    }
    m = known.layout;
    if (b.normalKnown) {
        m.constantNormal[0] = b.normal[0];
        m.constantNormal[1] = b.normal[1];
        m.constantNormal[2] = b.normal[2];
    } else {
        emscripten_glGetVertexAttribfv(normalAttribLoc, GL_CURRENT_VERTEX_ATTRIB, m.constantNormal);
    }
    return known.valid && webGl.buffers.count(m.elementBuffer) != 0 && webGl.buffers.count(m.arrayBuffer) != 0;
}

// The texture of a buffer copy, made again when the buffer changed since.
GLuint MeshTextureOf(GLuint buffer, TextureKind kind, int stride, int offset, int strips) {
    MeshTexture& t = webGl.textures[TextureKey(buffer, kind, stride, offset, strips)];
    const BufferCopy& copy = webGl.buffers[buffer];
    if (t.made && t.generation == copy.generation) {
        return t.texture;
    }
    if (t.texture == 0) {
        emscripten_glGenTextures(1, &t.texture);
    }
    emscripten_glBindTexture(GL_TEXTURE_2D, t.texture);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (kind == positionTexels || kind == normalTexels) {
        const std::vector<float> texels = VertexVec3Texels(copy.bytes.data(), copy.bytes.size(), stride, offset);
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, meshTextureRow,
                                static_cast<GLsizei>(MeshTextureRows(texels.size())), 0, GL_RGB, GL_FLOAT,
                                texels.data());
    } else {
        const StripRun run{static_cast<std::size_t>(offset), static_cast<std::size_t>(stride),
                           static_cast<std::size_t>(strips)};
        const std::vector<std::uint32_t> texels = kind == runTexels
            ? StripRunTexels(copy.bytes.data(), copy.bytes.size(), run)
            : TriangleTexels(copy.bytes.data(), copy.bytes.size(), kind == stripTexels, offset);
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32UI, meshTextureRow,
                                static_cast<GLsizei>(MeshTextureRows(texels.size())), 0, GL_RGB_INTEGER,
                                GL_UNSIGNED_INT, texels.data());
    }
    t.generation = copy.generation;
    t.made = true;
    return t.texture;
}

GLsizei TriangleCount(GLenum mode, GLsizei count) {
    if (mode == GL_TRIANGLE_STRIP) {
        // The test keeps a strip of 0 or 1 indices from giving a negative count.
        return count >= 3 ? count - 2 : 0;
    }
    return count / 3;
}

void InstallWebGlShims(bool barycentricWireframe) {
    TrackBindings();
    webGl.polygonModeExtension = !barycentricWireframe && FindPolygonModeExtension() != 0;
}

const char* WireframeMethod() { return webGl.polygonModeExtension ? "WEBGL_polygon_mode" : "barycentric edges"; }
