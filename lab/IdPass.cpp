/*
 * Redraws recorded draws with ids in place of colours, then reads ids, depths and vertex data back
 * from GL. DrawIdPass fills the shared `target`, and ReadPixelId and ReadPartCodes answer from it,
 * so they find nothing until a pass has succeeded at its present size. The draw and primitive
 * found at a pixel let ReadDrawnTriangle fetch the corners, whose indices ReadDrawnNormals takes
 * in turn. Public functions that change GL state hold a SavedGlState, whose destructor puts it
 * back on each return path.
 */
#include "IdPass.h"

#include "AppState.h"
#include "GlDrawObserver.h"
#include "LabShaders.h"
#include "OffscreenTarget.h"
#include "PickResult.h"

#include <cstdio>
#include <string>

namespace {

// The ID pass's framebuffer: unsigned integer ids and a depth buffer of the
// frame's precision, the viewport's size; never deleted (it lives as long
// as the context, as the program's other GL objects do).
struct IdTarget {
    OffscreenTarget buffers;
    int width = 0;                 // the size it was last made at; 0 when that failed
    int height = 0;
    bool drawn = false;            // an ID pass has drawn into it at its size
    bool whole = false;            // the last one covered all of it, not a pixel
    bool failureReported = false;  // a target that could not be made was said once
} target;

// The GL state the inspector changes, put back as it was when it goes.
class SavedGlState {
public:
    // Must be constructed before the first state change in its scope, since whatever is current
    // now is what the destructor restores.
    SavedGlState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        // The draw and read bindings are kept apart because binding GL_FRAMEBUFFER replaces both,
        // and they may have differed.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &copyRead);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedGlState() {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
        glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(copyRead));
        // Culling and polygon mode are always what the keys last set.
        if (cullBackFacesOn) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glPolygonMode(GL_FRONT_AND_BACK, wireframeOn ? GL_LINE : GL_FILL);
        Enable(GL_DEPTH_TEST, depthTest);
        Enable(GL_SCISSOR_TEST, scissorTest);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    }
    // A copy would restore the same state a second time, at a moment when other code may have
    // moved on.
    SavedGlState(const SavedGlState&) = delete;
    SavedGlState& operator=(const SavedGlState&) = delete;

private:
    GLint program = 0;
    GLint vao = 0;
    GLint drawFbo = 0;
    GLint readFbo = 0;
    GLint copyRead = 0;
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLboolean depthTest = GL_TRUE;
    GLboolean scissorTest = GL_FALSE;

    static void Enable(GLenum capability, GLboolean on) {
        if (on) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }
};

bool MakeTarget(int width, int height) {
    // A failed attempt stores 0 x 0. DrawIdPass asks only for positive sizes, so that never
    // matches and the next pass tries again.
    if (target.buffers.Exists() && target.width == width && target.height == height) {
        return true;
    }
    // Cleared before the storage is replaced: new storage has undefined contents, which must not
    // be read as ids.
    target.drawn = false;
    std::string error;
    if (!target.buffers.Create(width, height, error, GL_RGBA32UI)) {
        target.width = 0;
        target.height = 0;
        if (!target.failureReported) {
            std::fprintf(stderr, "KelmiraLab: the inspector's %dx%d ID framebuffer cannot be made (%s); it cannot pick.\n",
                         width, height, error.c_str());
            target.failureReported = true;
        }
        return false;
    }
    target.width = width;
    target.height = height;
    return true;
}

void Draw(const DrawRecord& d) {
    // The element buffer binding belongs to the vertex array, so this decides which buffer
    // d.offset counts into.
    glBindVertexArray(d.vao);
    DrawIndexed({d.vao, d.mode, d.count, d.type, d.offset});
}

void UseCulling(bool on) {
    if (on) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// The outline program with the list's projection and the draw's modelview,
// lines, no depth test.
bool BeginOutline(const DrawList& list, const DrawRecord& d, const float color[3]) {
    const LabPrograms* p = GetLabPrograms();
    if (p == nullptr) {
        return false;
    }
    // The glUniform calls below act on the program in use, so this has to come first.
    glUseProgram(p->outline);
    glUniformMatrix4fv(p->outlineProjection, 1, GL_FALSE, list.projection);
    glUniformMatrix4fv(p->outlineModelview, 1, GL_FALSE, d.modelview);
    glUniform3f(p->outlineColor, color[0], color[1], color[2]);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // With the test off GL writes no depth either, so ReadFrameDepth still finds the frame's own
    // values after an outline.
    glDisable(GL_DEPTH_TEST);
    return true;
}

// One value of the bound copy-read buffer, if it lies within it.
template <typename T>
bool ReadBuffer(GLintptr offset, T& value) {
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    // The end of the value may touch the end of the buffer but not pass it: in 24 bytes, a 12-byte
    // read at 12 is accepted and one at 16 is refused. If the size query fails, size stays 0 and
    // nothing is read.
    if (offset < 0 || offset + static_cast<GLintptr>(sizeof value) > size) {
        return false;
    }
    glGetBufferSubData(GL_COPY_READ_BUFFER, offset, sizeof value, &value);
    return true;
}

bool ReadIndex(GLuint ebo, const DrawRecord& d, int slot, unsigned& index) {
    // The copy-read target is used because binding to GL_ELEMENT_ARRAY_BUFFER would alter the
    // bound vertex array.
    glBindBuffer(GL_COPY_READ_BUFFER, ebo);
    // The slot counts indices from the draw's own start: with 2-byte indices and offset 20, slot 3
    // is at 20 + 3 * 2 = 26.
    const GLintptr at = static_cast<GLintptr>(d.offset) + static_cast<GLintptr>(slot) * IndexBytes(d.type);
    // Each width is read into a variable of exactly that size and then widened. When the read
    // fails, index is set to 0 and must not be used.
    switch (IndexBytes(d.type)) {
    case 1: {
        GLubyte v = 0;
        const bool read = ReadBuffer(at, v);
        index = v;
        return read;
    }
    case 2: {
        GLushort v = 0;
        const bool read = ReadBuffer(at, v);
        index = v;
        return read;
    }
    default: {
        GLuint v = 0;
        const bool read = ReadBuffer(at, v);
        index = v;
        return read;
    }
    }
}

}  // namespace

bool DrawIdPass(const DrawList& list, int lastDraw, const ScenePixel* onlyPixel) {
    const LabPrograms* p = GetLabPrograms();
    // The viewport's origin is included, so a pixel has the same coordinates here as in the frame:
    // x = 10 with width 300 needs 310 columns. The viewport is not set here, so the current one
    // must already be the list's.
    const int width = list.viewport.x + list.viewport.width;
    const int height = list.viewport.y + list.viewport.height;
    if (p == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    // Taken before MakeTarget, because Create can leave another framebuffer bound both when it
    // succeeds and when it fails.
    const SavedGlState saved;
    if (!MakeTarget(width, height)) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.buffers.Framebuffer());
    if (onlyPixel != nullptr) {
        glEnable(GL_SCISSOR_TEST);  // the clears too
        glScissor(onlyPixel->x, onlyPixel->y, 1, 1);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    static const GLuint background[4] = {0, 0, 0, 0};
    static const GLfloat farDepth = 1.0f;
    // An unsigned integer colour buffer needs this typed clear, as glClear gives undefined values
    // there. Zero in the first channel is what later reads as background.
    glClearBufferuiv(GL_COLOR, 0, background);
    glClearBufferfv(GL_DEPTH, 0, &farDepth);
    glUseProgram(p->id);
    glUniformMatrix4fv(p->idProjection, 1, GL_FALSE, list.projection);
    glEnable(GL_DEPTH_TEST);
    // Any negative number means the whole list, 0 leaves just the cleared background, and a number
    // past the end is stopped by the loop's second test.
    const int last = lastDraw < 0 ? static_cast<int>(list.draws.size()) : lastDraw;
    for (int k = 1; k <= last && k <= static_cast<int>(list.draws.size()); ++k) {
        const DrawRecord& d = list.draws[static_cast<std::size_t>(k - 1)];
        const DrawShows shows = ShownBy(d);
        if (shows == DrawShows::NormalsOnly) {
            // k still advances past a skipped draw, so later draws keep the numbers they have in
            // the list.
            continue;
        }
        UseCulling(d.culling);
        // A wireframe draw writes ids on its edges only, so a pixel between them shows what lies
        // behind.
        glPolygonMode(GL_FRONT_AND_BACK, shows == DrawShows::Edges ? GL_LINE : GL_FILL);
        glUniformMatrix4fv(p->idModelview, 1, GL_FALSE, d.modelview);
        // The added 1 keeps row 0 apart from the cleared background. ReadPixelId takes it off
        // again.
        glUniform1ui(p->idPartCode, static_cast<GLuint>(d.part + 1));
        glUniform1ui(p->idDrawCode, static_cast<GLuint>(k));
        Draw(d);
    }
    target.drawn = true;
    // A one-pixel pass leaves the rest of the target with older or undefined ids, so ReadPartCodes
    // refuses it, and ReadPixelId means something only at that pixel.
    target.whole = onlyPixel == nullptr;
    return true;
}

PixelId ReadPixelId(int x, int y) {
    PixelId id{-1, -1, 0};
    if (!target.drawn || x < 0 || y < 0 || x >= target.width || y >= target.height) {
        return id;
    }
    const SavedGlState saved;
    GLuint v[4] = {0, 0, 0, 0};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.buffers.Framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(x, y, 1, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT, v);
    // The channels hold row + 1, primitive and draw: 3, 5, 2 becomes part 2, primitive 5, draw 2.
    if (v[0] != 0) {
        id = {static_cast<int>(v[0]) - 1, static_cast<int>(v[1]), static_cast<int>(v[2])};
    }
    return id;
}

bool ReadPartCodes(std::vector<unsigned>& codes, int& width, int& height) {
    if (!target.drawn || !target.whole) {
        return false;
    }
    const SavedGlState saved;
    width = target.width;
    height = target.height;
    codes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.buffers.Framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // A larger alignment would pad the rows: at 8, a row of 5 codes takes 24 bytes instead of 20,
    // and the read would run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of 4-byte values
    glReadPixels(0, 0, width, height, GL_RED_INTEGER, GL_UNSIGNED_INT, codes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return true;
}

double ReadFrameDepth(int x, int y) {
    // Starts at the far end of the range, so 1.0 is returned if GL writes nothing.
    GLuint depth = 0xffffffffu;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &depth);
    // The divisor is the largest 32-bit value, which maps the full range onto [0, 1]. A double
    // holds each such integer exactly, where a float would round it.
    return static_cast<double>(depth) / 4294967295.0;
}

int FrameDepthBits() {
    GLint readFbo = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    GLint bits = 0;
    // The window's framebuffer calls its depth buffer GL_DEPTH and a created one
    // GL_DEPTH_ATTACHMENT. The wrong name is a GL error and would leave bits at 0.
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, readFbo == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    return bits;
}

namespace {

// Where the bound vertex array takes an attribute from: three or more floats
// of a buffer, from byte `first` on, `stride` bytes apart.
struct AttribSource {
    GLuint buffer;
    GLintptr first;
    GLintptr stride;
};

bool AttribSourceOf(GLuint location, AttribSource& source) {
    GLint vbo = 0;
    GLint enabled = 0;
    GLint size = 0;
    GLint type = 0;
    GLint stride = 0;
    void* pointer = nullptr;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vbo);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // A disabled array means the attribute is a constant with no buffer behind it. The other tests
    // ensure that three floats can be read per vertex.
    if (vbo == 0 || !enabled || size < 3 || type != GL_FLOAT) {
        return false;
    }
    source.buffer = static_cast<GLuint>(vbo);
    // With a buffer bound to the attribute, GL's pointer is really a byte offset into that buffer.
    source.first = static_cast<GLintptr>(reinterpret_cast<std::uintptr_t>(pointer));
    // GL reports stride 0 for tightly packed data, so the real step is worked out: 3 floats give
    // 12 bytes.
    source.stride = stride != 0 ? stride : static_cast<GLintptr>(size * sizeof(float));
    return true;
}

// The first three floats of vertex `index`.
bool ReadVertexFloats(const AttribSource& source, unsigned index, float out[3]) {
    glBindBuffer(GL_COPY_READ_BUFFER, source.buffer);
    float xyz[3];
    // With first 12 and stride 24, vertex 4 starts at 12 + 4 * 24 = 108. Reading into a local
    // array leaves `out` untouched on failure.
    if (!ReadBuffer(source.first + static_cast<GLintptr>(index) * source.stride, xyz)) {
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        out[c] = xyz[c];
    }
    return true;
}

}  // namespace

bool ReadDrawnTriangle(const DrawRecord& d, int primitive, unsigned indices[3], float corners[3][3]) {
    int slots[3];
    // The upper limit matters because an element buffer may hold other draws' indices after this
    // one's, which would read without complaint.
    if (!TriangleIndexSlots(d.mode, primitive, slots) || primitive < 0 || primitive >= TrianglesOf(d.mode, d.count)) {
        return false;
    }
    const SavedGlState saved;
    // Both the element buffer and the attribute sources are queried from the bound vertex array.
    glBindVertexArray(d.vao);
    GLint ebo = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &ebo);
    AttribSource positions{};
    if (ebo == 0 || !AttribSourceOf(posAttribLoc, positions)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // Stops at the first failed read, so after false the caller's arrays may be partly filled.
        if (!ReadIndex(static_cast<GLuint>(ebo), d, slots[i], indices[i]) ||
            !ReadVertexFloats(positions, indices[i], corners[i])) {
            return false;
        }
    }
    return true;
}

bool ReadDrawnNormals(const DrawRecord& d, const unsigned indices[3], float normals[3][3]) {
    const SavedGlState saved;
    glBindVertexArray(d.vao);
    AttribSource source{};
    if (!AttribSourceOf(normalAttribLoc, source)) {
        return false;
    }
    // Corner i here is corner i of ReadDrawnTriangle only if the indices are passed in the order
    // it gave them.
    for (int i = 0; i < 3; ++i) {
        if (!ReadVertexFloats(source, indices[i], normals[i])) {
            return false;
        }
    }
    return true;
}

void OutlineDraw(const DrawList& list, const DrawRecord& d, const float color[3]) {
    const SavedGlState saved;
    if (BeginOutline(list, d, color)) {
        // BeginOutline leaves culling to its callers. Using the recorded setting outlines just the
        // faces the draw could show.
        UseCulling(d.culling);
        Draw(d);
    }
}

void OutlineTriangle(const DrawList& list, const DrawRecord& d, int primitive, const float color[3]) {
    if (primitive < 0 || primitive >= TrianglesOf(d.mode, d.count)) {
        return;
    }
    const SavedGlState saved;
    if (!BeginOutline(list, d, color)) {
        return;
    }
    // The triangle's three indices drawn alone; an odd triangle of a strip
    // then winds the other way, so nothing is culled.
    glDisable(GL_CULL_FACE);
    // Separate triangles use three indices each, so primitive 5 starts at index 15. In a strip it
    // starts at 5 and shares two indices with its neighbour.
    const int first = d.mode == GL_TRIANGLES ? 3 * primitive : primitive;
    const GLenum mode = d.mode == GL_TRIANGLES ? GL_TRIANGLES : GL_TRIANGLE_STRIP;
    glBindVertexArray(d.vao);
    // The start is turned into bytes on top of the draw's offset: strip primitive 5 with 2-byte
    // indices and offset 20 begins at 30.
    DrawIndexed({d.vao, mode, 3, d.type, d.offset + static_cast<std::uintptr_t>(first * IndexBytes(d.type))});
}
