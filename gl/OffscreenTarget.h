// A framebuffer of its own to draw into instead of the window, the one place
// framebuffers are made: the Lab's headless pictures, the GL tests' frames and
// the benchmarks' draw there, so what they read back does not depend on the
// window system, and the inspector's ID pass keeps its ids in one. Kelmira
// itself draws to its window only.
#pragma once

#include "GlEntryPoints.h"

#include <string>

// A colour and depth (24-bit) framebuffer of its own size, bound for drawing
// and reading while it is in use. The colour's format is RGBA8 for pictures;
// the Lab's ID pass takes unsigned integers (GL_RGBA32UI). Never deleted: it
// lives as long as the context, as the program's other GL objects do.
class OffscreenTarget {
public:
    // False, with the reason, when GL cannot make one of this size. Called
    // again, it gives the same framebuffer the new size (and leaves it bound).
    bool Create(int width, int height, std::string& error, GLenum colourFormat = GL_RGBA8);
    void Bind() const;
    GLuint Framebuffer() const { return fbo; }
    int Width() const { return width; }
    int Height() const { return height; }
    bool Exists() const { return fbo != 0; }

private:
    GLuint fbo = 0;
    GLuint renderbuffers[2] = {0, 0};
    int width = 0;
    int height = 0;
};
