// What the page's normal lines fetch, made from copies of a mesh's GL
// buffers: one texel a vertex (its position, or its normal) and one texel a
// triangle (its three corners' vertex numbers). No GL here.
//
// Conventions: textures are rows of meshTextureRow texels, three 32-bit
// values a texel (RGB32F, RGB32UI); the last row is padded with zeros.
// Strides and offsets count floats; bytes are as GL holds them (native,
// little-endian floats and unsigned 32-bit indices).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A buffer's copy given `size` new bytes (zeros when `data` is null): true
// when they differ from what it held, so what was made from the old bytes
// must be made again; a rebuild that uploads the same mesh (M at 80) makes
// nothing again.
bool ReplaceBufferBytes(std::vector<unsigned char>& bytes, const void* data, std::size_t size);

// Texels per row of the mesh textures (WebGL2 guarantees 2048 a side).
constexpr int meshTextureRow = 1024;

// The vec3 at `offset` of every whole vertex of `stride` floats in bytes.
std::vector<float> VertexVec3Texels(const unsigned char* bytes, std::size_t size, int stride, int offset);

// The corners of each triangle in the order GL forms them from the indices:
// for a list, texel t holds indices phase + 3t to phase + 3t + 2; for a
// strip, texel j holds indices j, j + 1, j + 2, so a draw from index f has
// its triangle t at texel f + t (the lines swap the first two corners of a
// draw's odd triangles, keeping the strip's winding).
std::vector<std::uint32_t> TriangleTexels(const unsigned char* bytes, std::size_t size, bool strip, int phase);

// A run of `strips` triangle strips of `length` indices each, one after
// another from index `first` (the floor's and the surface's rows): drawn in
// one call where the scene makes one a strip.
struct StripRun {
    std::size_t first;
    std::size_t length;
    std::size_t strips;
};

// The run's triangles as a list, texel t the corners of its t-th triangle in
// the order GL forms them: each strip's own odd triangles with their first
// two corners swapped, keeping the strip's winding. Indices past the end of
// the bytes are 0.
std::vector<std::uint32_t> StripRunTexels(const unsigned char* bytes, std::size_t size, StripRun run);

// The run as one strip, the strips joined by the primitive restart index
// (WebGL2 always restarts at it), so each begins its own triangles anew.
constexpr std::uint32_t restartIndex = 0xFFFFFFFFu;
std::vector<std::uint32_t> JoinedStrips(const unsigned char* bytes, std::size_t size, StripRun run);

// Rows a texture of this many texels takes.
inline std::size_t MeshTextureRows(std::size_t values) {
    const std::size_t texels = values / 3;
    return texels == 0 ? 1 : (texels + meshTextureRow - 1) / meshTextureRow;
}

// The normal lines of `triangles` triangles as GL_LINES indices of the
// points the lines' vertex shader makes, normalLinePoints a triangle: point
// 9t + 2k is corner k of triangle t and 9t + 2k + 1 the tip of its normal;
// 9t + 6 + k is corner k again, in the edges' colour. Each triangle's three
// normals, then (with edges) its edges 0-1, 1-2, 2-0, triangle by triangle
// as the desktop's geometry shader draws them, so each point shared by two
// lines runs the shader once.
constexpr int normalLinePoints = 9;
std::vector<std::uint32_t> NormalLineIndices(std::size_t triangles, bool edges);
