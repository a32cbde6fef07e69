// The frame inspector's JSON documents, as the headless options print them:
// each one whole document, ending in a line feed, and nothing else. Numbers
// and strings are written by the project's JSON writer (JsonText.h): a
// double to the last digit it needs (%.17g), one that is not finite (a
// corner on the eye's plane has no normalised coordinates) as null. No GL.
//
//   --list-draws   [{"draw": 1, "part": "floor", "program": "plain",
//                    "primitive": "GL_TRIANGLE_STRIP", "count": 10, "offset": 0,
//                    "triangles": 8, "pass": 1, "culling": true,
//                    "polygonMode": "GL_LINE", "drawEdges": null}, ...]
//   --inspect X,Y  {"pixel": [X, Y], "glPixel": [x, y], "part": "floor",
//                   "draw": 3, "primitive": 5, "triangle": 13,
//                   "indices": [i0, i1, i2], "vertices": [{"object": [x, y, z],
//                   "eye": [x, y, z, w], "clip": [x, y, z, w], "ndc": [x, y, z],
//                   "window": [x, y, z]}, ...], "barycentric": [b0, b1, b2],
//                   "inside": true, "windowSignedArea": a, "facing": "front",
//                   "depth": {"computed": d, "tolerance": t, "buffer": d, "bits": 24}}
//                  (tolerance: how far the GPU's single-precision depth may lie
//                  from the computed one, DepthTolerance); on the background
//                  part, draw, primitive, triangle, indices, vertices,
//                  barycentric, inside, windowSignedArea, facing, depth.computed
//                  and depth.tolerance are null
//   --inspect "X1,Y1;X2,Y2;..."
//                  [{...}, {...}]: each pixel's object as --inspect X,Y
//                  gives it, in the list's order
//   --part-map     {"parts": ["floor", "surface", ...]}
#pragma once

#include "DrawList.h"
#include "PickResult.h"
#include "ShaderProbeResult.h"
#include "SceneParts.h"

#include <cstdio>
#include <vector>

// `parts` names the parts by their rows (the program passes SceneParts()).
void WriteDrawListJson(std::FILE* out, const DrawList& list, SceneTable<ScenePart> parts);

// pngX, pngY: the pixel as asked for, in the picture's convention (origin top-left).
// With a probe, its object (ShaderProbeResult.h) ends the document as "probe".
void WritePickJson(std::FILE* out, const PickResult& pick, int pngX, int pngY, SceneTable<ScenePart> parts,
                   const ProbeResult* probe = nullptr);

// Picks of one picture `pictureHeight` rows high, their "pixel" from the
// top-left corner (each pick's pixelY counted up from the bottom row).
void WritePickListJson(std::FILE* out, const std::vector<PickResult>& picks, int pictureHeight,
                       SceneTable<ScenePart> parts);

// The names of the parts, in the table's order.
void WritePartNamesJson(std::FILE* out, SceneTable<ScenePart> parts);
