// Where the probe of a line of Kelmira.glsl lands in the shader registry,
// the reasons when it cannot, and the values it found put into its result:
// the Lab's probe and the page's say these alike, so they come from here. No
// GL calls (the registry's records carry GL handles, read, never used).
#pragma once

#include "ShaderProbeResult.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "line N", as every reason names a line.
std::string ProbeLineName(unsigned line);

// The first block of the registry (Kelmira.glsl is read before the Lab's
// own) whose body holds file line `line`; false, with the reason in `error`,
// when it is a block's #beginglsl or #endglsl line or outside every block.
bool FindProbeBlock(unsigned line, std::size_t& index, std::string& error);

// FindProbeBlock, then the statement on that line (FindProbeSite); false,
// with the reason in `error`, when either fails.
bool FindProbeLine(unsigned line, std::size_t& index, ProbeSite& site, std::string& error);

// The result's block, stage, variable and type: the registry's block at
// `index` and the site found in it.
void SetProbeSite(ProbeResult& r, std::size_t index, const ProbeSite& site);

// "line L is in block B, which the picked draw (draw N, the P program) does not use".
std::string UnusedBlockError(unsigned line, const std::string& block, int draw, const std::string& program);

// "block B, which the picked draw uses, has not compiled".
std::string UncompiledBlockError(const std::string& block);

// "line L did not run for <where> (a branch not taken)".
std::string NotRunError(unsigned line, const std::string& where);

// The vertex line's values: each corner's from its bits (4 words a column),
// and the pixel's interpolated from them (InterpolateCorners).
void SetCornerValues(ProbeResult& r, const std::uint32_t bits[3][16], const double windowWeights[3],
                     const double clipW[3]);

// The file line of the gl_Position the vertex block of normal mode
// `normalMode` (CoverageVertexBlock) assigns last, in the registry's first
// block of that name (Kelmira.glsl's); 0 when there is none.
unsigned ModeGlPositionLine(int normalMode);
