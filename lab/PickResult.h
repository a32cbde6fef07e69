// What a pick found at a pixel of the scene, worked out without GL from
// what the ID pass read there (the draw and its gl_PrimitiveID), the
// triangle's corners as the draw's buffers hold them, and the draw's
// recorded matrices (InspectMath.h has the stages' conventions).
#pragma once

#include "DrawList.h"
#include "InspectMath.h"

struct PickResult {
    int pixelX;  // the scene's pixel, GL's convention: origin bottom-left
    int pixelY;
    double bufferDepth;        // what the frame's depth buffer holds there, in [0, 1]
    int depthBits;             // of that depth buffer
    int draw;                  // 1-based; 0: the background, and nothing below is set
    int part;                  // its row in SceneParts()
    int primitive;             // gl_PrimitiveID: the triangle within the draw
    int triangle;              // the triangle within the part's mesh (MeshTriangle)
    unsigned indices[3];       // the corners' vertex indices, in the order GL assembled them
    VertexStages vertices[3];  // each corner at each stage
    PixelWeights weights;      // of the pixel's centre
    double depthTolerance;     // how far the buffer's depth may lie from weights.depth (DepthTolerance)
    double windowArea2;        // twice the signed area in window space: negative is clockwise, a back face
    bool hasNormals;           // the draw's buffers hold its normals (not the floor's constant one)
    double normals[3][3];      // each corner's normal as the buffer holds it
    double eyeNormals[3][3];   // and in eye space, unit length, as the shaders make it (EyeNormal)
};

PickResult BackgroundPick(int pixelX, int pixelY, double bufferDepth, int depthBits);

// Picked: primitive `primitive` of draw `draw` (1-based) of the list, with
// the corners' indices and object coordinates in GL's order.
PickResult TrianglePick(const DrawList& list, int draw, int primitive, const unsigned indices[3],
                        const float corners[3][3], int pixelX, int pixelY, double bufferDepth, int depthBits);

// The corners' normals, as the draw's buffers hold them, into a triangle's pick.
void SetPickNormals(PickResult& pick, const DrawList& list, const float normals[3][3]);

// Where in the draw's index list the corners of its triangle `primitive`
// are, in the order GL assembles them: 3k, 3k+1, 3k+2 for a triangle list,
// StripTriangle's order for a strip. False for other primitives.
bool TriangleIndexSlots(GLenum mode, int primitive, int slots[3]);

// A matrix of 16 uploaded floats (column-major) as a MatR4.
MatR4 MatrixOfFloats(const float columns[16]);
