// The page's normals program. WebGL2 has no geometry shader, so the normals
// (and mode 1's edges) are lines whose vertex shader fetches each triangle's
// corners (the GL shims, WebGl.h): vertexShader_NormalLines, from
// KelmiraWeb.glsl unless Kelmira.glsl has a block of that name, with
// Kelmira.glsl's fragmentShader_simple. Everything else of both programs is
// the desktop's (ShaderPrograms.h).
#pragma once

#include "ShaderPrograms.h"

inline const NormalsProgramBlocks pageNormalsBlocks = {{"vertexShader_NormalLines", "fragmentShader_simple", nullptr},
                                                       "KelmiraWeb.glsl"};
