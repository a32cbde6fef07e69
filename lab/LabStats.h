// What the Lab measures about the scene: per shape, its size at the current
// resolution, its draw calls per frame, and the bytes and time of its last
// rebuild; and the recent frame times.
//
// Rebuilds are observed from outside the program's code: while the monitor is
// installed, GLEW's glBufferData and glUnmapBuffer entry points pass through
// it on the way to the driver. The floor and surface are known by their
// buffer names; the sphere and cylinder by the order of their first uploads
// at start-up (SetupScene uploads the sphere, then the cylinder).
#pragma once

enum class Shape { Floor, Surface, Cylinder, Sphere };
constexpr int shapeCount = 4;

const char* ShapeName(Shape shape);

struct ShapeStats {
    int vertices;
    int triangles;
    int drawsPerFrame;       // glDrawElements calls in one frame of the current normal mode
    long long rebuiltBytes;  // vertex plus index bytes of the last rebuild; 0 before the first
    double rebuildMs;        // how long the last rebuild took; -1 before the first
};

// Install before StartScene, so that the start-up uploads are seen.
void InstallUploadMonitor();
void RemoveUploadMonitor();

// Marks the start of a floor and surface rebuild: call right before
// SetMeshResolution (the M key or a control) and before StartScene.
void NoteMeshRebuildStart();

ShapeStats GetShapeStats(Shape shape);

// Intervals between frame starts, the newest last.
class FrameTimes {
public:
    void NoteFrameStart(double now);
    // How many of the newest intervals together span at most `seconds`.
    int CountWithin(double seconds) const;
    // Interval i of the newest `count`, oldest first, in milliseconds.
    float Milliseconds(int i, int count) const;

private:
    static constexpr int capacity = 1024;
    float intervalsMs[capacity] = {};
    int newest = -1;
    int size = 0;
    double lastStart = -1;
};

// The Lab's frames, noted at the start of each.
extern FrameTimes labFrameTimes;
