// Two mistakes that compile and then fail without a word, read from a
// block's tokens (GlslScan.h): a geometry shader that can emit more vertices
// than its max_vertices (the driver drops the rest), and the normalisation of
// a zero vector (NaN, and everything computed from it). Where the text cannot
// be counted or the value is not plainly zero nothing is said. No GL.
//
// Counting: the EmitVertex() calls of main, each for loop around them taken
// as many times as its constant bounds say (for (int i = 0; i < K; ++i), K a
// number or a const int); of an if and its else the larger. A loop whose
// bounds are not constant, a while, a break or continue, a change of the
// loop's counter, or an EmitVertex() outside main makes the count unknown.
#pragma once

#include "GlslScan.h"

#include <cstddef>
#include <vector>

struct EmitOverflow {
    std::size_t maxVertices;  // index into GlslReading::tokens of the max_vertices number
    unsigned long long emitted;
    unsigned long long declared;
};

// false when the block declares no max_vertices, or the count is unknown, or
// within it.
bool EmitsBeyondMaxVertices(const GlslReading& r, EmitOverflow& found);

// The 'normalize' tokens whose argument is a zero vector: a constructor of
// zeros (vec3(0.0), vec3(0, 0, 0)) or a variable initialised from one (a const,
// or a variable nothing assigns to again). In the order of the text.
std::vector<std::size_t> ZeroVectorNormalizations(const GlslReading& r);
