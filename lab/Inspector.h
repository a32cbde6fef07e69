// KelmiraLab's frame inspector: the frame's draw list, recorded where the
// frame draws; the frame drawn up to a chosen draw; and picking a pixel of
// the scene down to its triangle, with that triangle's corners at every
// stage of the pipeline.
//
// How it works, around Kelmira's own RenderFrame (LabFrame):
// - BeginFrameInspection sets the draw observer (GlDrawObserver.h), so that
//   each glDrawElements the frame makes is recorded just before it is made,
//   with the part, pass and state the frame drew it with (SceneRender.h's
//   FrameProgress) and the modelview it had just uploaded (matUploadBuf).
//   The frame's own calls are unchanged: the recorder makes no GL call.
// - Stepping to draw k: before draw k + 1 the recorder turns on
//   GL_RASTERIZER_DISCARD, so the rest of the frame is still made (and
//   listed) but leaves nothing in the picture; EndFrameInspection turns it
//   off. With k equal to the number of draws nothing is discarded, and the
//   frame is the frame, byte for byte.
// - EndFrameInspection, for a pick, reads the frame's depth at the pixel,
//   draws the ID pass (IdPass.h) from the records up to k, scissored to
//   that pixel (so it costs the draws' vertices and one pixel), reads the
//   pixel's part, draw and triangle there, reads the triangle's corners back
//   from the draw's own buffers and works out the stages (PickResult.h). For
//   a part map the ID pass covers the whole scene. Then, in the window, it
//   outlines draw k's triangles (once a draw is chosen: not while every draw
//   is, as when the mode starts) and the picked one.
// - In inspect mode the animation is held: each frame is drawn from the
//   animation state the mode began with, so every frame shown while
//   inspecting is the same frame, and draws 1..k belong to the whole picture
//   shown beside them. The keys still act (r, s and f change the held
//   state; c, w, n, m and the view redraw the held frame).
//
// A frame that does not inspect costs what it costs without the inspector:
// one test at its start and one at its end, and nothing is allocated. The
// draw list keeps its memory from frame to frame, so inspected frames
// allocate only when a frame draws more than any before it.
#pragma once

#include "DrawList.h"
#include "IdPass.h"
#include "PickResult.h"
#include "ShaderProbeResult.h"

#include <vector>

// What one frame's inspection does.
struct FrameInspection {
    bool record = false;  // record the frame's draw list
    int lastDraw = -1;    // draws after this one leave nothing in the picture; -1: every draw is drawn
    bool pick = false;    // pick the scene's pixel (pickX, pickY), GL's convention
    int pickX = 0;
    int pickY = 0;
    bool idPass = false;   // the ID pass of the whole scene (for a part map)
    bool outline = false;  // outline the picked triangle, and draw outlineDraw's triangles
    int outlineDraw = 0;   // the draw stepped to; 0: none
    int probeLine = 0;     // with a pick: probe this line of Kelmira.glsl there (Probe.h); 0: none
    // Each of these pixels (GL's convention) picked from one ID pass of the
    // whole scene, in place of pick; each picked triangle is outlined.
    std::vector<ScenePixel> pickList;
};

// The next frame alone does this, whether inspect mode is on or not (the
// headless options, for their last frame).
void InspectNextFrame(const FrameInspection& inspection);

// ---- inspect mode, in the window ----

bool InspectMode();
// On: the animation is held from the next frame on, each frame is recorded,
// drawn up to the chosen draw and outlined. Off: the pick is forgotten.
void SetInspectMode(bool on);

// The draw the picture goes up to: from 0 (the clear alone) to the number of
// draws of the last recorded frame. Every draw is chosen when the mode
// starts, and stays chosen, whatever the number, until a draw is chosen
// (the last one included, which is then outlined). Outside inspect mode: the
// draw the last recorded frame went up to.
int ChosenDraw();
void ChooseDraw(int k);
void ChooseEveryDraw();
bool EveryDrawChosen();

// Picks this pixel of the scene (GL's convention) in the next frame and
// again in every frame after it while inspecting, so the result follows
// what the keys change.
void PickAt(int x, int y);
void ForgetPick();
// Probes this line of Kelmira.glsl at the pick in every frame while
// inspecting (the panel's field); 0: none. The probe's program is kept
// while the line, its block and the draw's other shaders stay the same, so
// a line probed frame after frame is compiled once.
void ProbeLineAt(int line);
int ProbedLine();

// ---- around RenderFrame ----

void BeginFrameInspection();
void EndFrameInspection();

// ---- what the last inspected frame found ----

// The draw list of the last recorded frame; empty before any.
const DrawList& LastDrawList();
// The last pick; null before any, and once it is forgotten. After a frame
// that picked a list, the list's first.
const PickResult* LastPick();
// Each of these pixels (GL's convention) picked from the last recorded
// frame, after it: from an ID pass of its draw list, its depth buffer and
// the buffers its draws drew from, all as the frame left them (no key, no
// frame since). The picks go to LastPickList.
void PickInLastFrame(const std::vector<ScenePixel>& pixels);

// The picks of the last inspected frame's pickList, in its order; null
// unless that frame picked a list and its ID pass could be drawn.
const std::vector<PickResult>* LastPickList();
// The last pick's probe; null when none was asked for with it.
const ProbeResult* LastProbe();
// The part under each pixel of the last ID pass, as an 8-bit grey picture of
// the scene, bottom row first: 0 for the background, the part's row + 1.
// False unless the last ID pass covered the whole scene (idPass).
bool LastPartMap(std::vector<unsigned char>& grey, int& width, int& height);

// The outlines' colours: draw k's triangles, and the picked one.
extern const float stepOutlineColor[3];
extern const float pickOutlineColor[3];
