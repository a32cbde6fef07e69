// Pictures of the framebuffer: reading it back and the interactive F12
// picture, asked for by the key and taken by a frame. Headless pictures are
// drawn into an OffscreenTarget.
#pragma once

#include "GlEntryPoints.h"

#include <vector>

// RGB pixels of the bound read framebuffer, bottom row first as GL gives
// them, rows packed (GL_PACK_ALIGNMENT 1 while reading, then restored), so a
// width that is not a multiple of 4 does not shear the picture.
void ReadFramebufferRgb(int width, int height, std::vector<unsigned char>& rgb);

// The bound read framebuffer's bottom-left width x height pixels to the next
// free kelmira-lab-NNNN.png in the working directory (never over a file);
// prints the path, or why not.
bool SaveNumberedScreenshot(int width, int height);

// A picture of the scene for F12: one for each call, each taken by a frame
// of its own, so presses closer together than a frame each get theirs.
void RequestScreenshot();
// Whether a picture is asked for; true takes the request, for this frame.
bool TakeScreenshotRequest();
