// Pictures of the framebuffer: reading it back, the interactive F12 picture,
// and the offscreen framebuffer the headless pictures are drawn into.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

// RGB pixels of the bound read framebuffer, bottom row first as GL gives
// them, rows packed (GL_PACK_ALIGNMENT 1 while reading, then restored), so a
// width that is not a multiple of 4 does not shear the picture.
void ReadFramebufferRgb(int width, int height, std::vector<unsigned char>& rgb);

// The bound read framebuffer, width x height, to the next free
// kelmira-lab-NNNN.png in the working directory; prints the path, or why not.
bool SaveNumberedScreenshot(int width, int height);

// A colour (RGBA8) and depth (24-bit) framebuffer of its own size, bound for
// drawing and reading while it is in use. Never deleted: it lives as long as
// the context, as the program's other GL objects do.
class OffscreenTarget {
public:
    // False, with the reason, when GL cannot make one of this size.
    bool Create(int width, int height, std::string& error);
    void Bind() const;
    int Width() const { return width; }
    int Height() const { return height; }
    bool Exists() const { return fbo != 0; }

private:
    GLuint fbo = 0;
    GLuint renderbuffers[2] = {0, 0};
    int width = 0;
    int height = 0;
};
