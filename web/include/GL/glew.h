// The browser build's GL/glew.h: Emscripten's stand-in for GLEW, plus the two
// names the desktop start-up reads that the stand-in lacks. The browser's
// glewInit succeeds, so neither is ever looked at there.
#pragma once

#include_next <GL/glew.h>

#ifndef GLEW_ERROR_NO_GLX_DISPLAY
#define GLEW_ERROR_NO_GLX_DISPLAY 4
#endif
// A loaded entry point, as desktop GLEW names it.
static void* const __glewCreateShader = reinterpret_cast<void*>(1);
