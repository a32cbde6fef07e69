// Probing one line of a shader block: which statement is there, which
// variable it assigns or declares and of what type, and the block's text
// instrumented to hand that variable's value out (the student's block is
// never changed; GL compiles the copy). No GL here: the Lab's probe
// (lab/Probe.h) and the page build programs from these texts.
//
// The instrumented block:
// - after the statement, a call of kelmiraProbeWrite, overloaded for every
//   type it can show (float, vec2-4, int, ivec2-4, uint, uvec2-4, bool,
//   bvec2-4, matCxR one column at a time: the uniform kelmiraProbeColumn),
//   keeps the value's bits (floatBitsToUint) and that the line ran;
// - the student's main is renamed by a macro and called from a main of the
//   probe's own, which writes a global line's value before it and hands the
//   bits out after it: the fragment stage to an unsigned integer output at a
//   location the block leaves free, the vertex stage to outputs that
//   transform feedback captures; in the geometry stage each EmitVertex (a
//   macro) first copies them to the vertex, with the primitive's and the
//   vertex's numbers;
// - the probe's declarations follow the #version line, then #line puts the
//   rest back at its own lines, so every compiler message keeps the
//   student's line and column (a braceless body of if, else or a loop gets
//   braces, and in GLSL ES a fragment output without a location location 0,
//   which GLSL ES asks for once there are two outputs: columns after them on
//   that line move).
//
// Places: body lines from 1 (the line after #beginglsl), 1-based byte columns.
#pragma once

#include <string>
#include <string_view>

enum class ProbeScalar { floating, integer, unsigned_integer, boolean };

struct ProbeType {
    std::string name;  // "vec3", "mat4", "bool"
    ProbeScalar scalar = ProbeScalar::floating;
    int columns = 1;  // a matrix's; 1 for a scalar or vector
    int rows = 1;     // components of the vector (of a matrix's column)
};

// False for a type the probe cannot show (a struct, an array, a sampler).
bool ProbeTypeOf(std::string_view glslType, ProbeType& type);

// The block's stage, as the shader manager numbers block types.
enum class ProbeStage { vertex = 0, fragment = 1, geometry = 2 };

struct ProbeSite {
    std::string error;     // why the line cannot be probed, in plain words; empty when it can
    std::string variable;  // as the statement names it: "diffuse", "vOut.eyeNormal", "gl_Position"
    ProbeType type;
    bool global = false;  // a declaration outside the functions: written as main begins
    // Just after the statement's ';', where the write goes.
    unsigned line = 0;
    unsigned column = 0;
    // The statement is a braceless body of if, else or a loop: braces go
    // around it from here. 0 line for none.
    unsigned wrapLine = 0;
    unsigned wrapColumn = 0;
};

// The statement on body line `line` of a block's text; the last of them
// when several are there. The reasons name the line as `line` plus
// `shownOffset` (the block's #beginglsl line, for the file's numbers).
ProbeSite FindProbeSite(std::string_view source, unsigned line, unsigned shownOffset = 0);

// The smallest fragment output location from 1 up that the block names in
// no layout.
int FreeFragmentLocation(std::string_view source);

// The block's text with the probe put in (see above); `fragmentLocation` is
// the fragment stage's output (FreeFragmentLocation).
std::string InstrumentBlock(std::string_view source, const ProbeSite& site, ProbeStage stage,
                            int fragmentLocation = 1);

// A fragment shader for a probed geometry stage: at each pixel the value its
// vertices carry as the rasteriser interpolates it (a float type; the other
// types are flat), or with kelmiraProbeColumn < 0 whether the line ran for
// the vertex that provokes the primitive (2), else 1. `versionLine` is the
// geometry block's #version line.
std::string ProbeFragmentShader(std::string_view versionLine, const ProbeType& type);

// The names the GL side uses.
extern const char* const probeColumnUniform;  // int: the matrix column; < 0: the "line ran" pass
// Transform feedback varyings, interleaved, in this order: bits (uvec4),
// ran (uint: 2 the line ran, 1 it did not); the geometry stage adds the
// primitive (gl_PrimitiveIDIn) and the vertex's number in its invocation.
extern const char* const probeVertexVaryings[2];
extern const char* const probeGeometryVaryings[4];
