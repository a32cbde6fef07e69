// The page's stand-in for the Lab's ID pass: WebGL 2 has no gl_PrimitiveID,
// so the frame's triangles are projected again on the CPU, with the matrices
// the frame uploaded, and each pixel keeps the one the frame's depth test
// keeps. No GL: the check of exercise 01 asks this after the frame, never
// during one.
//
// Conventions (InspectMath.h has the stages'):
//  - pixels are GL's, origin bottom-left; a pixel is covered when its centre
//    lies in the triangle, edges included;
//  - meshes are tested in the frame's draw order, and a later triangle wins
//    at equal depth, as glDepthFunc(GL_LEQUAL) has it; depths outside [0, 1]
//    are clipped away;
//  - a triangle with a corner at or behind the eye (clip w <= 0) is left out:
//    the frame would clip it, which this does not do (no view of the course
//    comes that close);
//  - with back faces culled, a triangle whose corners run clockwise in the
//    window is left out, as glFrontFace(GL_CCW) has it.
#pragma once

#include "InspectMath.h"
#include "LinearR4.h"

#include <vector>

// One draw of a part: its corners and triangles as its buffers hold them.
struct PickMesh {
    int part;                         // its row in the scene's parts table
    MatR4 modelview;                  // as uploaded (AsUploaded)
    std::vector<float> positions;     // x, y, z per vertex
    std::vector<float> normals;       // x, y, z per vertex; empty: a constant normal (the floor's)
    std::vector<unsigned> triangles;  // three indices a triangle, in the order GL assembles them
};

struct PickScene {
    std::vector<PickMesh> meshes;  // in the frame's draw order
    MatR4 projection;              // as uploaded
    InspectViewport viewport;
    bool cullBackFaces;
};

// The nearest triangle at each pixel of the viewport, rows from the bottom:
// mesh -1 where none is.
struct PickRaster {
    int width = 0;
    int height = 0;
    std::vector<int> mesh;      // index into PickScene::meshes
    std::vector<int> triangle;  // index of the triangle within the mesh
    std::vector<double> depth;
};

PickRaster RasterizePickScene(const PickScene& scene);

// What the pick finds at pixel (x, y).
struct PagePick {
    bool found;  // false: the background (or outside the viewport), nothing below set
    int part;
    int triangle;
    unsigned indices[3];
    VertexStages vertices[3];
    PixelWeights weights;
    bool hasNormals;
    double eyeNormals[3][3];  // unit, as the shaders make them (EyeNormal)
};

PagePick PickPixel(const PickScene& scene, const PickRaster& raster, int x, int y);
