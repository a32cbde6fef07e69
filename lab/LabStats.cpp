#include "LabStats.h"

#include "AppState.h"
#include "FloorSurfaceGeometry.h"
#include "FloorSurfaceMesh.h"
#include "SceneSetup.h"

#include <GL/glew.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

struct Rebuild {
    long long vertexBytes = 0;
    double startMs = 0;
};

struct Measured {
    long long bytes = 0;
    double ms = -1;
};

PFNGLBUFFERDATAPROC realBufferData = nullptr;
PFNGLUNMAPBUFFERPROC realUnmapBuffer = nullptr;

Rebuild pending[shapeCount];
Measured measured[shapeCount];
// The floor's rebuild starts at the mark, the surface's where the floor's ended.
double chainStartMs = 0;

// The figure's buffers in the order of their first uploads: sphere, cylinder.
GLuint figureVbos[2] = {0, 0};
GLuint figureEbos[2] = {0, 0};
const Shape figureShapes[2] = {Shape::Sphere, Shape::Cylinder};

int Index(Shape s) { return static_cast<int>(s); }

GLuint Bound(GLenum target) {
    GLint name = 0;
    glGetIntegerv(target == GL_ELEMENT_ARRAY_BUFFER ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING, &name);
    return static_cast<GLuint>(name);
}

// The figure shape whose buffer this is, learning unknown names in upload order.
bool FigureShape(GLuint (&names)[2], GLuint buffer, bool learn, Shape& shape) {
    for (int i = 0; i < 2; ++i) {
        if (names[i] == 0 && learn) {
            names[i] = buffer;
        }
        if (names[i] == buffer) {
            shape = figureShapes[i];
            return true;
        }
    }
    return false;
}

void Finish(Shape s, long long indexBytes, double endMs) {
    Rebuild& p = pending[Index(s)];
    measured[Index(s)] = {p.vertexBytes + indexBytes, endMs - p.startMs};
}

void GLAPIENTRY MonitoredBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    const GLuint buffer = (target == GL_ARRAY_BUFFER || target == GL_ELEMENT_ARRAY_BUFFER) ? Bound(target) : 0;
    const double startMs = NowMs();
    realBufferData(target, size, data, usage);
    if (buffer == 0) {
        return;
    }
    const double endMs = NowMs();
    const long long bytes = static_cast<long long>(size);
    if (target == GL_ARRAY_BUFFER) {
        if (buffer == floorVbo || buffer == surfaceVbo) {
            pending[Index(buffer == floorVbo ? Shape::Floor : Shape::Surface)] = {bytes, chainStartMs};
            return;
        }
        Shape s{};
        if (FigureShape(figureVbos, buffer, true, s)) {
            pending[Index(s)] = {bytes, startMs};
        }
        return;
    }
    if (buffer == floorEbo || buffer == surfaceEbo) {
        Finish(buffer == floorEbo ? Shape::Floor : Shape::Surface, bytes, endMs);
        chainStartMs = endMs;
        return;
    }
    Shape s{};
    if (FigureShape(figureEbos, buffer, true, s)) {
        // Finished when the mapped index buffer is unmapped, after the fill.
        pending[Index(s)].vertexBytes += bytes;
    }
}

GLboolean GLAPIENTRY MonitoredUnmapBuffer(GLenum target) {
    const GLuint buffer = target == GL_ELEMENT_ARRAY_BUFFER ? Bound(target) : 0;
    const GLboolean result = realUnmapBuffer(target);
    Shape s{};
    if (buffer != 0 && FigureShape(figureEbos, buffer, false, s)) {
        Finish(s, 0, NowMs());
    }
    return result;
}

int Passes() { return normalMode == 2 ? 2 : 1; }

}  // namespace

FrameTimes labFrameTimes;

const char* ShapeName(Shape shape) {
    switch (shape) {
    case Shape::Floor:
        return "floor";
    case Shape::Surface:
        return "surface";
    case Shape::Cylinder:
        return "cylinder";
    case Shape::Sphere:
        return "sphere";
    }
    return "?";
}

void InstallUploadMonitor() {
    if (realBufferData != nullptr) {
        return;
    }
    realBufferData = __glewBufferData;
    realUnmapBuffer = __glewUnmapBuffer;
    __glewBufferData = MonitoredBufferData;
    __glewUnmapBuffer = MonitoredUnmapBuffer;
}

void RemoveUploadMonitor() {
    if (realBufferData == nullptr) {
        return;
    }
    __glewBufferData = realBufferData;
    __glewUnmapBuffer = realUnmapBuffer;
    realBufferData = nullptr;
    realUnmapBuffer = nullptr;
}

void NoteMeshRebuildStart() { chainStartMs = NowMs(); }

ShapeStats GetShapeStats(Shape shape) {
    const int n = meshResolution;
    const Measured& m = measured[Index(shape)];
    switch (shape) {
    case Shape::Floor:
        // Each strip of 2n+2 indices is 2n triangles.
        return {FloorNumVertices(n), n * 2 * n, n * Passes(), m.bytes, m.ms};
    case Shape::Surface:
        // Each strip of 2n+1 indices is 2n-1 triangles.
        return {SurfaceNumVertices(n), n * (2 * n - 1), n * Passes(), m.bytes, m.ms};
    case Shape::Cylinder:
        // Drawn twice in every pass.
        return {figureCylinder.GetNumVertices(), figureCylinder.GetNumElements() / 3, 2 * Passes(), m.bytes, m.ms};
    case Shape::Sphere:
        return {figureSphere.GetNumVertices(), figureSphere.GetNumElements() / 3, Passes(), m.bytes, m.ms};
    }
    return {};
}

void FrameTimes::NoteFrameStart(double now) {
    if (lastStart >= 0) {
        newest = (newest + 1) % capacity;
        intervalsMs[newest] = static_cast<float>((now - lastStart) * 1000.0);
        if (size < capacity) {
            ++size;
        }
    }
    lastStart = now;
}

int FrameTimes::CountWithin(double seconds) const {
    double spanMs = 0;
    int count = 0;
    while (count < size) {
        spanMs += intervalsMs[(newest - count + capacity) % capacity];
        if (spanMs > seconds * 1000.0) {
            break;
        }
        ++count;
    }
    return count;
}

float FrameTimes::Milliseconds(int i, int count) const {
    return intervalsMs[(newest - (count - 1 - i) + capacity) % capacity];
}
