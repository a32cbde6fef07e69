// Pictures of the framebuffer: reading it back and the interactive F12
// picture. Headless pictures are drawn into an OffscreenTarget.
#pragma once

#include <GL/glew.h>

#include <vector>

// RGB pixels of the bound read framebuffer, bottom row first as GL gives
// them, rows packed (GL_PACK_ALIGNMENT 1 while reading, then restored), so a
// width that is not a multiple of 4 does not shear the picture.
void ReadFramebufferRgb(int width, int height, std::vector<unsigned char>& rgb);

// The bound read framebuffer's bottom-left width x height pixels to the next
// free kelmira-lab-NNNN.png in the working directory (never over a file);
// prints the path, or why not.
bool SaveNumberedScreenshot(int width, int height);
