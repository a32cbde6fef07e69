/*
 * Gathers the figures the Lab shows: a mesh's counts, the camera's and parts' matrices under one
 * index, and recent frame intervals. NoteFrameStart fills a ring that CountWithin measures back
 * from the newest; its count is then what Milliseconds takes.
 */
#include "LabStats.h"

#include <cstdio>

FrameTimes labFrameTimes;

MeshStats GetMeshStats(const SceneMesh& mesh) {
    const MeshSize size = mesh.size();
    const GlGeomCounts& counts = mesh.glCounts();
    return {size.vertices, size.triangles, *mesh.drawsThisFrame, counts.uploadedBytes, counts.uploadMs};
}

namespace {

constexpr int cameraMatrices = 2;  // the projection and the view

}  // namespace

int LabMatrixCount(const LabMatrixSources& from) { return cameraMatrices + from.parts.count; }

LabMatrix GetLabMatrix(const LabMatrixSources& from, int index) {
    LabMatrix m{};
    if (index == 0) {
        std::snprintf(m.title, sizeof m.title, "projection");
        m.matrix = from.projection;
    } else if (index == 1) {
        std::snprintf(m.title, sizeof m.title, "view");
        m.matrix = from.view;
    } else {
        // Index 2 is parts[0]; the index must be below LabMatrixCount, as nothing here checks it.
        const ScenePart& part = from.parts[index - cameraMatrices];
        std::snprintf(m.title, sizeof m.title, "modelview: %s", part.name);
        m.matrix = from.modelview(part);
    }
    return m;
}

void FrameTimes::NoteFrameStart(double now) {
    // The first call only stores its time, since an interval needs two starts.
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
        // With 10, 20 and 30 ms, newest last, 0.055 s gives 2: 30 + 20 fits, 60 does not.
        if (spanMs > seconds * 1000.0) {
            break;
        }
        ++count;
    }
    return count;
}

float FrameTimes::Milliseconds(int i, int count) const {
    // Adding capacity keeps the slot from going negative: newest 2, count 5, i 0 reads slot 1022.
    return intervalsMs[(newest - (count - 1 - i) + capacity) % capacity];
}
