// glUseProgram remembered, and glDrawElements sent to the normals' lines or
// the barycentric edges where the desktop's GL would do that work itself.
//
// A part's strips (the floor's and the surface's rows, a draw call each)
// are drawn in one call: each draw in the browser costs about as much as
// drawing a small mesh. The first strip of a run that the same part drew in
// the same pass of the frame before, with the same buffers, draws the whole
// run, and the run's other strips, coming as they came then, draw nothing.
// Nothing happens between a part's strips (its draw call makes them one
// after another), so the picture is the same.
#include "WebGlShared.h"

#include "AppState.h"
#include "MeshTextures.h"
#include "SceneRender.h"

#include <emscripten.h>

namespace {

bool SameDrawer(const SeenRun& a, const SeenRun& b) {
    return a.part == b.part && a.passIndex == b.passIndex && a.vao == b.vao && a.program == b.program &&
        a.elements == b.elements && a.generation == b.generation && a.length == b.length;
}

std::uintptr_t StripBytes(const SeenRun& r) { return static_cast<std::uintptr_t>(r.length) * sizeof(GLuint); }

SeenRun ThisStrip(GLsizei count, std::uintptr_t offset) {
    SeenRun r;
    const FrameProgress& progress = CurrentFrameProgress();
    r.part = progress.part;
    r.passIndex = progress.passIndex;
    r.vao = BoundVertexArray();
    r.program = webGl.currentProgram;
    r.elements = BoundBuffer(GL_ELEMENT_ARRAY_BUFFER);
    const auto found = webGl.buffers.find(r.elements);
    r.generation = found != webGl.buffers.end() ? found->second.generation : 0;
    r.length = count;
    r.firstByte = offset;
    r.strips = 1;
    return r;
}

// True for a strip that the first of its run has drawn already.
bool AlreadyDrawn(const SeenRun& strip) {
    if (webGl.coveredLeft > 0 && SameDrawer(strip, webGl.coveredRun) && strip.firstByte == webGl.coveredRun.firstByte) {
        webGl.coveredRun.firstByte += StripBytes(strip);
        --webGl.coveredLeft;
        return true;
    }
    webGl.coveredLeft = 0;
    return false;
}

// The strips the same part drew from here in the frame before; 1 if none.
int LearnedStrips(const SeenRun& strip) {
    for (const SeenRun& r : webGl.learnedRuns) {
        if (SameDrawer(r, strip) && r.firstByte == strip.firstByte) {
            return r.strips;
        }
    }
    return 1;
}

// The strip noted as the next of the run being drawn, or the first of a new one.
void NoteStrip(const SeenRun& strip) {
    SeenRun& current = webGl.currentRun;
    if (SameDrawer(current, strip) && strip.firstByte == current.firstByte + StripBytes(current) * current.strips) {
        ++current.strips;
    } else {
        current = strip;
    }
    for (SeenRun& r : webGl.learnedRuns) {
        if (r.part == current.part && r.passIndex == current.passIndex) {
            r = current;
            return;
        }
    }
    webGl.learnedRuns.push_back(current);
}

// The run's strips as one, joined in an element buffer of their own, which
// the vertex array holds for the draw alone.
void DrawJoinedStrips(const SeenRun& run) {
    const TextureKey key(run.elements, 0, run.length, static_cast<int>(run.firstByte / sizeof(GLuint)), run.strips);
    JoinedStripsBuffer& j = webGl.joined[key];
    if (!j.made || j.generation != run.generation) {
        const BufferCopy& copy = webGl.buffers[run.elements];
        const std::vector<std::uint32_t> indices =
            JoinedStrips(copy.bytes.data(), copy.bytes.size(),
                         StripRun{run.firstByte / sizeof(GLuint), static_cast<std::size_t>(run.length),
                                  static_cast<std::size_t>(run.strips)});
        if (j.buffer == 0) {
            emscripten_glGenBuffers(1, &j.buffer);
        }
        emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, j.buffer);
        emscripten_glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                                indices.data(), GL_STATIC_DRAW);
        j.count = static_cast<GLsizei>(indices.size());
        j.generation = run.generation;
        j.made = true;
    } else {
        emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, j.buffer);
    }
    emscripten_glDrawElements(GL_TRIANGLE_STRIP, j.count, GL_UNSIGNED_INT, nullptr);
    emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, run.elements);
}

}  // namespace

void PageGlUseProgram(GLuint program) {
    webGl.currentProgram = program;
    emscripten_glUseProgram(program);
}

void PageGlDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    const bool triangles = (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP) && type == GL_UNSIGNED_INT;
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(indices);
    const bool normals = triangles && webGl.currentProgram != 0 && webGl.currentProgram == programNormals;
    // Runs in the normals' lines and WebGL's own drawing (the barycentric
    // edges draw each strip on its own).
    if (mode == GL_TRIANGLE_STRIP && type == GL_UNSIGNED_INT && count >= 3 && (normals || !Barycentric()) &&
        CurrentFrameProgress().part != nullptr) {
        const SeenRun strip = ThisStrip(count, offset);
        if (AlreadyDrawn(strip)) {
            NoteStrip(strip);
            return;
        }
        const int strips = LearnedStrips(strip);
        NoteStrip(strip);
        if (strips > 1) {
            webGl.coveredRun = strip;
            webGl.coveredRun.firstByte += StripBytes(strip);
            webGl.coveredLeft = strips - 1;
            SeenRun run = strip;
            run.strips = strips;
            if (normals) {
                DrawNormalLines(mode, count, offset, strips);
            } else {
                DrawJoinedStrips(run);
            }
            return;
        }
    }
    if (normals) {
        DrawNormalLines(mode, count, offset);
        return;
    }
    if (Barycentric()) {
        if (triangles && webGl.polygonMode == GL_LINE) {
            DrawEdges(mode, count, offset);
            return;
        }
        SetEdgesOnly(0);
    }
    emscripten_glDrawElements(mode, count, type, indices);
}
