// Where GL's entry points come from, for each build. Every file that calls
// GL includes this header, never a GL header of its own (tests/layout checks).
//
//   desktop  GLEW, which loads every entry point from the driver.
//   page     Emscripten's stand-in for GLEW (the browser's WebGL2), but for
//            seven entry points that WebGL2 lacks or that must do more there.
//            Those are the page's own: declared below as PageGl*, defined
//            by web/'s shim files (web/WebGl.h says how), and called by GL's
//            names through the macros below:
//              glShaderSource   the desktop dialect made GLSL ES
//              glPolygonMode    WEBGL_polygon_mode, or the barycentric edges
//              glMapBuffer,     a mapping into a copy of the buffer in memory
//              glUnmapBuffer    (WebGL2 maps nothing)
//              glBufferData     also kept as that copy
//              glUseProgram     remembered, to tell the normals program's draws
//              glDrawElements   the normals program's lines, the edges' triangles
//            A file that calls them needs web/ when the page is linked: this
//            header declares what the page's folder defines, and no function
//            of GL's is replaced at link time.
#pragma once

#include <GL/glew.h>

#ifdef __EMSCRIPTEN__

// Two names of desktop GLEW that the desktop start-up reads and the stand-in
// lacks. The page's glewInit succeeds, so neither is looked at there.
#ifndef GLEW_ERROR_NO_GLX_DISPLAY
#define GLEW_ERROR_NO_GLX_DISPLAY 4
#endif
// A loaded entry point, as desktop GLEW names it.
static void* const __glewCreateShader = reinterpret_cast<void*>(1);

// C linkage and GL's own parameters: a GL header read after this one declares
// them again, by GL's names that the macros turn into these.
extern "C" {
void PageGlShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths);
void PageGlPolygonMode(GLenum face, GLenum mode);
void* PageGlMapBuffer(GLenum target, GLenum access);
GLboolean PageGlUnmapBuffer(GLenum target);
void PageGlBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void PageGlUseProgram(GLuint program);
void PageGlDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
}

#define glShaderSource PageGlShaderSource
#define glPolygonMode PageGlPolygonMode
#define glMapBuffer PageGlMapBuffer
#define glUnmapBuffer PageGlUnmapBuffer
#define glBufferData PageGlBufferData
#define glUseProgram PageGlUseProgram
#define glDrawElements PageGlDrawElements

#endif  // __EMSCRIPTEN__
