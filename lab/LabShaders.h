// The Lab's own shader programs (assets/KelmiraLab.glsl, built into the
// Lab): the frame inspector's ID pass and its outlines.
//
// The blocks are read and compiled with the shader manager's own functions
// (GlShaderMgr::LoadShaderText, CompileShader and
// LinkShaderProgram), from text compiled into the Lab rather than from a
// file: the working directory holds the student's Kelmira.glsl, which the
// student edits and the Lab reloads, and the inspector must work whatever
// that file holds and wherever the Lab is started. They are built the first
// time the inspector needs them, never while Kelmira.glsl is being reloaded,
// and live as long as the context; a reload empties the manager's registry
// of their blocks, which is harmless, since they are not compiled again.
#pragma once

#include "GlEntryPoints.h"

// The text of assets/KelmiraLab.glsl.
extern const char* const kelmiraLabGlsl;

struct LabPrograms {
    GLuint id;  // the ID pass
    GLint idProjection;
    GLint idModelview;
    GLint idPartCode;
    GLint idDrawCode;
    GLuint outline;
    GLint outlineProjection;
    GLint outlineModelview;
    GLint outlineColor;
};

// Built at the first call; null when they could not be, the reason then
// printed on standard error once (the compiler's log goes where the shader
// manager prints it). Needs a current context.
const LabPrograms* GetLabPrograms();
