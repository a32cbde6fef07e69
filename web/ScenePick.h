// The scene's frame as a PagePick scene: each part the last frame drew with
// the plain program, its mesh's corners made again on the CPU at the
// current resolution, with the matrices the frame uploaded. No GL: called
// after a frame (the page's check of exercise 01), never in one.
#pragma once

#include "PagePick.h"

// False (and scene untouched) when the frame drew no filled triangles to
// pick: wireframe, or normal mode 1 (its triangles' edges alone).
bool MakeScenePick(int width, int height, PickScene& scene);
