/*
 * Fills caller-owned arrays with the vertices and strip indices of a flat grid and a rippled disc.
 * Each generator asserts that the array length matches the header's count for n, then streams
 * values through a Sink, which asserts that exactly that many were written. Vertices carry no
 * explicit number, so the loop order must reproduce the numbering of FloorV and SurfaceW that the
 * index generators rely on.
 */
#include "FloorSurfaceGeometry.h"

#include "Pi.h"

#include <cassert>
#include <cmath>

namespace {

constexpr float outerRadius = 8.482301f;  // 2.7f * pi in single precision

// Writes values one after another and checks that they exactly fill the array.
template <typename T>
class Sink {
public:
    Sink(T* out, int capacity) : out(out), capacity(capacity) {}
    // Catches a loop that wrote too little; Put catches one that writes too much.
    ~Sink() { assert(count == capacity && "mesh array not filled exactly"); }
    void Put(T value) {
        assert(count < capacity && "mesh array too small");
        out[count++] = value;
    }

private:
    T* out;
    int capacity;
    int count = 0;
};

float RoundedSin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float RoundedCos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }

// Coordinate of grid line k of n from -5 to 5; n - k is an integer difference.
float FloorCoord(int n, int k) {
    // The ends come out as exactly -5 and 5, and lines k and n - k are exact negatives. For n = 4,
    // k = 1: (5 - 15) / 4 = -2.5.
    return (static_cast<float>(k) * 5.0f - static_cast<float>(n - k) * 5.0f) / static_cast<float>(n);
}

}  // namespace

void GenerateFloorVertices(int n, float* xyz, int numFloats) {
    assert(numFloats == floorFloatsPerVertex * FloorNumVertices(n));
    Sink<float> out(xyz, numFloats);
    for (int i = 0; i <= n; ++i) {
        const float z = FloorCoord(n, i);
        for (int j = 0; j <= n; ++j) {
            out.Put(FloorCoord(n, j));
            out.Put(0.0f);
            out.Put(z);
        }
    }
}

void GenerateFloorIndices(int n, std::uint32_t* indices, int numIndices) {
    assert(numIndices == FloorNumIndices(n));
    Sink<std::uint32_t> out(indices, numIndices);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= n; ++j) {
            // Row i goes before row i + 1 so that front faces point to +y; swapping the two flips
            // them. For n = 2 the first strip is 0, 3, 1, 4, 2, 5.
            out.Put(static_cast<std::uint32_t>(FloorV(n, i, j)));
            out.Put(static_cast<std::uint32_t>(FloorV(n, i + 1, j)));
        }
    }
}

void GenerateSurfaceVertices(int n, float* xyzNormal, int numFloats) {
    assert(numFloats == surfaceFloatsPerVertex * SurfaceNumVertices(n));
    Sink<float> out(xyzNormal, numFloats);
    // The slope is 0 at r = 0, so the normal points straight up. The centre is stored once, as
    // vertex 0, and the rings therefore start at j = 1.
    const float centre[surfaceFloatsPerVertex] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    for (float v : centre) {
        out.Put(v);
    }
    for (int i = 0; i < n; ++i) {
        const float theta = (static_cast<float>(i) * twoPiF) / static_cast<float>(n);
        const float cTheta = RoundedCos(theta);
        const float sTheta = RoundedSin(theta);
        for (int j = 1; j <= n; ++j) {
            const float r = (static_cast<float>(j) * outerRadius) / static_cast<float>(n);
            const float sr = RoundedSin(r);
            const float cr = RoundedCos(r);
            const float q = r + 1.0f;
            const float slope = -((cr * r) / q + (1.0f / (q * q)) * sr);  // dy/dr
            const float len = static_cast<float>(std::sqrt(static_cast<double>(slope * slope + 1.0f)));
            const float y = static_cast<float>(static_cast<double>(-(sr * r)) / (static_cast<double>(r) + 1.0));
            out.Put(r * cTheta);
            out.Put(y);
            out.Put(r * sTheta);
            // The normal is (-slope cos, 1, -slope sin) divided by its length, which is at least
            // 1, so the division is always defined.
            out.Put(-(slope * cTheta) / len);
            out.Put(1.0f / len);
            out.Put(-(slope * sTheta) / len);
        }
    }
}

void GenerateSurfaceIndices(int n, std::uint32_t* indices, int numIndices) {
    assert(numIndices == SurfaceNumIndices(n));
    Sink<std::uint32_t> out(indices, numIndices);
    for (int i = 0; i < n; ++i) {
        out.Put(static_cast<std::uint32_t>(SurfaceW(n, i, 0)));
        for (int j = 1; j <= n; ++j) {
            // In the last slice i + 1 equals n, which SurfaceW wraps to slice 0, closing the disc
            // without duplicate vertices. For n = 3 that strip is 0, 1, 7, 2, 8, 3, 9.
            out.Put(static_cast<std::uint32_t>(SurfaceW(n, i + 1, j)));
            out.Put(static_cast<std::uint32_t>(SurfaceW(n, i, j)));
        }
    }
}
