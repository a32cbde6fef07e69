// What the Lab shows about the scene, read from the scene's tables
// (SceneParts.h): per mesh, its size at the current resolution, the draw
// calls the last frame made with it and the bytes and time of its last
// upload, all counted where the calls are made; the matrices of the matrices
// panel; and the recent frame times. No GL: what is read is handed in, or
// read through the tables' rows (LabMatrices.h reads the program's camera).
#pragma once

#include "LinearR4.h"
#include "SceneParts.h"

struct MeshStats {
    int vertices;
    int triangles;
    int drawsPerFrame;       // glDrawElements calls of the last frame
    long long rebuiltBytes;  // vertex plus index bytes of the last upload; 0 before the first
    double rebuildMs;        // how long the last build and upload took; -1 before the first
};

MeshStats GetMeshStats(const SceneMesh& mesh);

// The matrices panel: the projection, the view, then each part's modelview
// ("modelview: " and its name), in the order of the parts table.
struct LabMatrix {
    char title[64];
    MatR4 matrix;
};

// What the matrices are read from: the camera's two and the parts table,
// with the modelview the frame uploads for a part (the program's is
// PartModelview).
struct LabMatrixSources {
    MatR4 projection;
    MatR4 view;
    SceneTable<ScenePart> parts;
    MatR4 (*modelview)(const ScenePart& part);
};
int LabMatrixCount(const LabMatrixSources& from);
LabMatrix GetLabMatrix(const LabMatrixSources& from, int index);

// Intervals between frame starts, the newest last.
class FrameTimes {
public:
    void NoteFrameStart(double now);
    // How many of the newest intervals together span at most `seconds`.
    int CountWithin(double seconds) const;
    // Interval i of the newest `count`, oldest first, in milliseconds.
    float Milliseconds(int i, int count) const;

private:
    static constexpr int capacity = 1024;  // over 5 s of frames at 200 a second
    float intervalsMs[capacity] = {};      // a ring of intervals, in milliseconds
    int newest = -1;                       // the ring's slot of the newest interval; -1 before the first
    int size = 0;                          // how many of the slots hold an interval
    double lastStart = -1;                 // when the last frame started, in seconds; -1 before the first
};

// The Lab's frames, noted at the start of each.
extern FrameTimes labFrameTimes;
