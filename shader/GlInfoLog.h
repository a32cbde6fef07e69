// The info log of a shader or a program as GL wrote it, up to its first NUL.
// It is read with the length GL reports into a buffer one byte longer that
// ends in a NUL, so a driver that fills the buffer without terminating it
// cannot make a reader run past it.
#pragma once

#include "GlEntryPoints.h"

#include <string>

std::string ShaderInfoLog(GLuint shader);
std::string ProgramInfoLog(GLuint program);
