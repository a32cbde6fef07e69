/*
 * Holds the shims' one state and answers the questions their draws ask about the GL context.
 * ReadMeshLayout queries the bound vertex array for where its corners lie, and MeshTextureOf turns
 * the buffer copies it names into textures, reusing one as long as the copy's generation stands.
 * InstallWebGlShims picks the wireframe method, which Barycentric and WireframeMethod then report.
 */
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
// clang-format on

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
    return static_cast<GLuint>(
        Integer(target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING));
}

// The result indexes webGl.mapped, so -1 has to be tested for first.
int MappedSlot(GLenum target) { return target == GL_ARRAY_BUFFER ? 0 : target == GL_ELEMENT_ARRAY_BUFFER ? 1 : -1; }

// The layout the positions (location 0) and normals (location 2) have in
// the bound vertex array; false when they are not float triples of one buffer.
bool ReadMeshLayout(MeshLayout& m) {
    m.vao = static_cast<GLuint>(Integer(GL_VERTEX_ARRAY_BINDING));
    m.elementBuffer = BoundBuffer(GL_ELEMENT_ARRAY_BUFFER);
    m.arrayBuffer = static_cast<GLuint>(AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING));
    if (m.vao == 0 || m.elementBuffer == 0 || m.arrayBuffer == 0 ||
        AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_ENABLED) == 0) {
        return false;
    }
    const GLint strideBytes = AttribInteger(posAttribLoc, GL_VERTEX_ATTRIB_ARRAY_STRIDE);
    // Zero is GL's way of saying tightly packed, here 3 floats; 32 bytes would give 8.
    m.strideFloats = strideBytes == 0 ? 3 : strideBytes / static_cast<GLint>(sizeof(float));
    m.positionOffset = AttribOffsetFloats(posAttribLoc);
    m.normalOffset = -1;
    if (AttribInteger(normalAttribLoc, GL_VERTEX_ATTRIB_ARRAY_ENABLED) != 0) {
        // One buffer must hold both, as the layout has room for a single arrayBuffer and stride.
        if (static_cast<GLuint>(AttribInteger(normalAttribLoc, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)) !=
            m.arrayBuffer) {
            return false;
        }
        m.normalOffset = AttribOffsetFloats(normalAttribLoc);
    }
    emscripten_glGetVertexAttribfv(normalAttribLoc, GL_CURRENT_VERTEX_ATTRIB, m.constantNormal);
    // A buffer filled without passing through the copies cannot be read back here, so its layout
    // is refused.
    return webGl.buffers.count(m.elementBuffer) != 0 && webGl.buffers.count(m.arrayBuffer) != 0;
}

// The texture of a buffer copy, made again when the buffer changed since.
GLuint MeshTextureOf(GLuint buffer, TextureKind kind, int stride, int offset) {
    MeshTexture& t = webGl.textures[TextureKey(buffer, kind, stride, offset)];
    const BufferCopy& copy = webGl.buffers[buffer];
    // Returns without binding anything, whereas a remake leaves the texture bound to the active
    // unit. Callers should bind the result themselves.
    if (t.made && t.generation == copy.generation) {
        return t.texture;
    }
    if (t.texture == 0) {
        emscripten_glGenTextures(1, &t.texture);
    }
    emscripten_glBindTexture(GL_TEXTURE_2D, t.texture);
    // Nearest filtering is required for integer texels, and it spares the texture the mipmaps the
    // default filter wants.
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (kind == positionTexels || kind == normalTexels) {
        const std::vector<float> texels = VertexVec3Texels(copy.bytes.data(), copy.bytes.size(), stride, offset);
        emscripten_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, meshTextureRow,
                                static_cast<GLsizei>(MeshTextureRows(texels.size())), 0, GL_RGB, GL_FLOAT,
                                texels.data());
    } else {
        const std::vector<std::uint32_t> texels =
            TriangleTexels(copy.bytes.data(), copy.bytes.size(), kind == stripTexels, offset);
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
    // Call it with the context current, as the extension is asked of GLctx.
    webGl.polygonModeExtension = !barycentricWireframe && FindPolygonModeExtension() != 0;
}

const char* WireframeMethod() { return webGl.polygonModeExtension ? "WEBGL_polygon_mode" : "barycentric edges"; }
