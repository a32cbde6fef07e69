// Desktop GLSL made WebGL2's GLSL ES 3.00, line for line, so the
// diagnostics module (ShaderDiagnostics.h) places ANGLE's messages as it
// places Mesa's. No GL here.
//
// Lines: every line of the source keeps its number. The version line
// ("#version 330 core", or any desktop version) becomes "#version 300 es"
// in place; the precision statements WebGL2 needs follow it on lines of
// their own, and a "#line" directive after them numbers the next line as the
// source numbers it. Columns of every other line are untouched.
#pragma once

#include <string>
#include <string_view>

// What the precision lines declare: every type without a default precision
// in GLSL ES 3.00 (float in fragment shaders, the integer samplers).
extern const char* const glslEsPrecisions;

// The source as WebGL2 compiles it; unchanged when it has no desktop version
// line (an ES source, or none at all). prologue (lines of its own, none of
// them counted) follows the precision statements; epilogue is appended after
// the last line.
std::string ToGlslEs(std::string_view source, std::string_view prologue = {}, std::string_view epilogue = {});
