// The probe's GL side: the value of one line of Kelmira.glsl at a picked
// pixel, from the picked draw drawn again alone with the frame's own state
// and uniforms, with the line's block instrumented (ShaderProbe.h).
//
// - A fragment line: the draw's program with its fragment block
//   instrumented draws the recorded draw into an offscreen target of its own
//   (an unsigned integer colour at the output the block leaves free, a depth
//   buffer), scissored to the pixel; the bits are read there, a matrix a
//   column a pass, then one pass for whether the line ran.
// - A vertex line: the vertex block alone, rasterising off, draws the picked
//   triangle's three corners as points into a transform feedback buffer.
// - A geometry line: the draw's vertex block and the instrumented geometry
//   block, with a fragment shader of the probe's own, draw the recorded draw
//   with transform feedback (the vertices each primitive emitted) and into
//   the target at the pixel (the value as the rasteriser interpolates it).
//
// The other blocks are the shaders the frame's programs were built from (the
// shader manager's compiled ones). Every GL state it changes is put back, and
// nothing is drawn into the frame: the picture stays byte for byte the same.
#pragma once

#include "DrawList.h"
#include "PickResult.h"
#include "ShaderProbeResult.h"

// Line `line` of Kelmira.glsl (as the shader manager last read it) at the
// pick's pixel; the result's error says why not. Needs the frame's GL state
// (the list's vertex arrays and buffers).
ProbeResult RunProbe(const DrawList& list, const PickResult& pick, unsigned line);
