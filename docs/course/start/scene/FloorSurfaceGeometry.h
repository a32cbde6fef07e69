// Vertex and index data of the floor and the rippled surface, generated on the
// CPU into caller-provided arrays (no GL here). n is the mesh resolution, 3 to 80.
//
// Conventions: y is up; both meshes are drawn as n triangle strips each, one
// strip after the other in the index array with no separator, and their front
// faces (counter-clockwise) face +y. Vertex data are single precision; sine,
// cosine and square root are taken in double and rounded to float. Indices are
// unsigned 32-bit.
#pragma once

#include <cstdint>

constexpr int floorFloatsPerVertex = 3;    // x, y, z
constexpr int surfaceFloatsPerVertex = 6;  // x, y, z, nx, ny, nz

// Floor, seen from above, n = 2: row i follows z, column j follows x.
//
//   z = -5   0 --- 1 --- 2      V(i, j) = i*(n+1) + j,  i, j = 0..n
//            |  \  |  \  |      vertices: (n+1)^2
//            3 --- 4 --- 5      strip i (i = 0..n-1): V(i,0), V(i+1,0), V(i,1),
//            |  \  |  \  |        V(i+1,1), ..., V(i,n), V(i+1,n): 2n+2 indices
//   z = +5   6 --- 7 --- 8      indices: n*(2n+2)
//          x = -5      x = +5
inline int FloorV(int n, int i, int j) { return i * (n + 1) + j; }
inline int FloorNumVertices(int n) { return (n + 1) * (n + 1); }
inline int FloorStripLength(int n) { return 2 * n + 2; }
inline int FloorNumIndices(int n) { return n * FloorStripLength(n); }

// The square -5..5 in x and z on y = 0: numFloats must be
// floorFloatsPerVertex * FloorNumVertices(n), numIndices FloorNumIndices(n).
void GenerateFloorVertices(int n, float* xyz, int numFloats);
void GenerateFloorIndices(int n, std::uint32_t* indices, int numIndices);

// Surface, seen from above, n = 3: centre 0; slice i at angle 2*pi*i/n from +x
// towards +z, ring j at radius 2.7*pi*j/n.
//
//        4 5 6  slice 1         W(i, j) = 1 + i*n + (j-1),  i = 0..n-1, j = 1..n
//       /                       W(i, 0) = 0, the centre;  vertices: n^2 + 1
//      0 - 1 2 3  slice 0       strip i: 0, W(i+1,1), W(i,1), W(i+1,2), W(i,2),
//       \                         ..., W(i+1,n), W(i,n): 2n+1 indices, where
//        7 8 9  slice 2           slice n is slice 0 (the last strip wraps)
//                               indices: n*(2n+1)
inline int SurfaceW(int n, int i, int j) { return j == 0 ? 0 : 1 + (i % n) * n + (j - 1); }
inline int SurfaceNumVertices(int n) { return n * n + 1; }
inline int SurfaceStripLength(int n) { return 2 * n + 1; }
inline int SurfaceNumIndices(int n) { return n * SurfaceStripLength(n); }

// The height field y = -r sin r / (r + 1) over the disc of radius 2.7*pi, with
// its upward unit normals: numFloats must be
// surfaceFloatsPerVertex * SurfaceNumVertices(n), numIndices SurfaceNumIndices(n).
void GenerateSurfaceVertices(int n, float* xyzNormal, int numFloats);
void GenerateSurfaceIndices(int n, std::uint32_t* indices, int numIndices);
