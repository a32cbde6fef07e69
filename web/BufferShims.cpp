// glBufferData, glMapBuffer and glUnmapBuffer: every buffer kept as a copy
// in memory, which a mapping writes and the unmapping uploads whole.
#include "WebGlShared.h"

#include "MeshTextures.h"

#include <emscripten.h>

void PageGlBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    const GLuint buffer = BoundBuffer(target);
    if (buffer != 0 && size >= 0) {
        BufferCopy& copy = webGl.buffers[buffer];
        if (ReplaceBufferBytes(copy.bytes, data, static_cast<std::size_t>(size))) {
            ++copy.generation;  // the textures and edges made from it are made again
        }
    }
    emscripten_glBufferData(target, size, data, usage);
}

void* PageGlMapBuffer(GLenum target, GLenum access) {
    const int slot = MappedSlot(target);
    const GLuint buffer = BoundBuffer(target);
    if (slot < 0 || access != GL_WRITE_ONLY || buffer == 0 || webGl.mapped[slot] != 0 || webGl.buffers.count(buffer) == 0) {
        return nullptr;
    }
    BufferCopy& copy = webGl.buffers[buffer];
    webGl.mapped[slot] = buffer;
    static unsigned char nothing;  // an empty buffer still maps somewhere
    return copy.bytes.empty() ? &nothing : copy.bytes.data();
}

GLboolean PageGlUnmapBuffer(GLenum target) {
    const int slot = MappedSlot(target);
    if (slot < 0 || webGl.mapped[slot] == 0 || webGl.mapped[slot] != BoundBuffer(target)) {
        return GL_FALSE;
    }
    BufferCopy& copy = webGl.buffers[webGl.mapped[slot]];
    webGl.mapped[slot] = 0;
    ++copy.generation;
    if (!copy.bytes.empty()) {
        emscripten_glBufferSubData(target, 0, static_cast<GLsizeiptr>(copy.bytes.size()), copy.bytes.data());
    }
    return GL_TRUE;
}
