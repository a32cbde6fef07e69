// What the probe of one line of Kelmira.glsl found at a picked pixel, with
// no GL, for the Lab and the page alike: the values as the GPU handed out
// their bits, decoded by type; the vertex stage's value at the pixel
// interpolated from the corners as the rasteriser interpolates an output
// (perspective-correct, from the pick's weights); and the "probe" object of
// the pick's JSON document.
//
//   "probe": {"line": 38, "block": "vertexShader_PosColorOnly2", "stage": "vertex",
//             "variable": "diffuse", "type": "float", "corners": [a, b, c], "value": v}
//   a fragment line has "value" alone; a geometry line "emitted" (each vertex
//   the shader emitted for the picked primitive, in order) and "value" (null
//   where none of its primitives covers the pixel). A vector is an array of
//   numbers, a matrix an array of its columns, a bool true or false, a number
//   that is not finite "NaN", "inf" or "-inf". A line that cannot be probed:
//   {"line": L, "error": "<why>"}.
#pragma once

#include "ShaderProbe.h"

#include <cstdint>
#include <string>
#include <vector>

// One value: column-major components, at most 4 x 4.
struct ProbeValue {
    double components[16] = {};
    bool ran = true;  // false: the line had not run for it (null in the document)
};

struct ProbeResult {
    unsigned line = 0;  // of Kelmira.glsl
    std::string error;  // empty when probed
    std::string block;
    ProbeStage stage = ProbeStage::fragment;
    std::string variable;
    ProbeType type;
    bool hasValue = false;
    ProbeValue value;
    bool hasCorners = false;
    ProbeValue corners[3];  // in the pick's corner order
    std::vector<ProbeValue> emitted;
};

// The value of `type` from its bits: 4 words a column, as the write
// function hands them out (floatBitsToUint for a float).
ProbeValue ProbeValueOfBits(const ProbeType& type, const std::uint32_t* bits);

// The corners' value at a pixel, weighted as the rasteriser weights an
// output: each window-space weight of the pixel's centre over its corner's
// clip w, normalised. A type that is not float is flat: the provoking (last)
// corner's.
ProbeValue InterpolateCorners(const ProbeType& type, const ProbeValue corners[3], const double windowWeights[3],
                              const double clipW[3]);

// The "probe" object, without a line feed after it.
std::string ProbeJson(const ProbeResult& probe);
const char* ProbeStageName(ProbeStage stage);  // "vertex", "fragment", "geometry"
