// The page's probe of one line of Kelmira.glsl at a picked pixel, as the
// Lab's (lab/Probe.h) with what WebGL 2 allows. Called after a frame, never
// in one; the pick is the page's CPU pick (PagePick.h).
//
// - A fragment line: the plain program's vertex shader and the line's block
//   instrumented (ShaderProbe.h, its GLSL ES text: the student's output at
//   location 0, the probe's unsigned integer output at the free location)
//   draw the picked triangle alone into a 1x1 target of the probe's own, the
//   viewport moved so that its one pixel is the picked one; readPixels reads
//   the bits there, a matrix a column a pass, then one pass for whether the
//   line ran.
// - A vertex line: the block alone, rasterising off, draws the picked
//   triangle's three corners unindexed as points into a transform feedback
//   buffer (WebGL's transform feedback takes no indexed draw), read back once.
// - A geometry line: an error; WebGL 2 has no geometry stage.
//
// The corners come from the pick's mesh, made by the meshes' own generators
// as the buffers hold them. Every GL state it changes is put back, and
// nothing is drawn into the frame.
#pragma once

#include "PagePick.h"
#include "ShaderProbeResult.h"

// Line `line` of Kelmira.glsl at pixel (x, y) of `pick` (GL's pixels, from
// the bottom-left). `pickable` false: the frame has no filled triangles the
// page can pick (wireframe, normal mode 1).
ProbeResult RunPageProbe(const PickScene& scene, const PagePick& pick, bool pickable, int x, int y, unsigned line);
