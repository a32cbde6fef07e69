// The frame inspector's GL side: the ID pass, what it and the frame's own
// buffers hold at a pixel, the triangle a draw drew from its buffers, and
// outlines over the frame.
//
// The ID pass draws the recorded draws again (DrawList.h), in order, into a
// framebuffer of its own with an unsigned integer colour target (GL_RGBA32UI:
// the part's row + 1, gl_PrimitiveID, the draw's number; 0 is the
// background) and a depth buffer, with the very matrices the frame uploaded,
// its viewport, and each draw's culling and polygon mode; a draw that shows
// only normals' lines draws nothing there. So a pixel holds what the frame
// left visible there: a culled triangle is never found, and picking through
// one finds what lies behind it.
//
// Every function leaves the GL state as it found it (program, vertex array,
// framebuffers, culling, polygon mode, depth test, buffer bindings), so the
// frames after an inspection make the calls they would have made anyway.
// Pixels are GL's: origin bottom-left, in the bound framebuffer's pixels.
#pragma once

#include "DrawList.h"

#include <vector>

struct PixelId {
    int part;       // the row in SceneParts(); -1 on the background
    int primitive;  // gl_PrimitiveID within the draw
    int draw;       // the draw's number; 0 on the background
};

// Draws 1 to lastDraw (-1: all) of the list into the ID target, which takes
// the viewport's size: the whole of it, or with `onlyPixel` the pixel
// (x, y) alone (a scissor: the draws' vertices are still processed, but one
// pixel is filled). False (said once on standard error) when the Lab's
// shaders or the target cannot be had.
struct ScenePixel {
    int x;
    int y;
};
bool DrawIdPass(const DrawList& list, int lastDraw, const ScenePixel* onlyPixel = nullptr);

// What the last ID pass left at a pixel; the background outside it.
PixelId ReadPixelId(int x, int y);

// The last ID pass's part codes (the row + 1, 0 for the background), bottom
// row first, the target's width x height; false unless the last ID pass
// covered the whole target.
bool ReadPartCodes(std::vector<unsigned>& codes, int& width, int& height);

// The depth the frame wrote at a pixel of the bound read framebuffer, in
// [0, 1], and the bits its depth buffer has.
double ReadFrameDepth(int x, int y);
int FrameDepthBits();

// Triangle `primitive` of a draw as its buffers hold it: the vertex indices
// and object coordinates of its corners, in the order GL assembled them.
// False when the draw's buffers do not hold it.
bool ReadDrawnTriangle(const DrawRecord& draw, int primitive, unsigned indices[3], float corners[3][3]);

// The normals of those corners as the draw's buffers hold them; false when the
// draw takes its normal from a constant attribute value (the floor), not a buffer.
bool ReadDrawnNormals(const DrawRecord& draw, const unsigned indices[3], float normals[3][3]);

// Over the bound framebuffer, with no depth test: every triangle of a draw
// (culled as the draw was), or one of its triangles, as lines of one colour.
void OutlineDraw(const DrawList& list, const DrawRecord& draw, const float color[3]);
void OutlineTriangle(const DrawList& list, const DrawRecord& draw, int primitive, const float color[3]);
