/*
 * Turns raw copies of a mesh's vertex and index bytes into flat arrays for textures and index
 * buffers. The functions share no state: each result is a fresh vector, so it goes stale once
 * ReplaceBufferBytes reports a change in the bytes it came from. The texel builders append three
 * values at a time and end in PadToRows, while JoinedStrips and NormalLineIndices return bare
 * index lists without padding.
 */
#include "MeshTextures.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
void PadToRows(std::vector<T>& texels) {
    // Rounds up to whole rows: 1025 texels (3075 values) become 2 rows, 6144 values. An empty
    // input still gives one row of zeros.
    texels.resize(MeshTextureRows(texels.size()) * meshTextureRow * 3, T(0));
}

// Index i of the bytes, 0 past their end.
std::uint32_t IndexAt(const unsigned char* bytes, std::size_t size, std::size_t i) {
    std::uint32_t index = 0;
    // An index only partly inside the bytes counts as past the end. The copy goes through memcpy
    // because a byte pointer promises no alignment.
    if ((i + 1) * sizeof index <= size) {
        std::memcpy(&index, bytes + i * sizeof index, sizeof index);
    }
    return index;
}

}  // namespace

std::vector<float> VertexVec3Texels(const unsigned char* bytes, std::size_t size, int stride, int offset) {
    std::vector<float> texels;
    const std::size_t floats = size / sizeof(float);
    // A stride of 0 would keep the loop below from ending.
    if (stride > 0 && offset >= 0) {
        const std::size_t s = static_cast<std::size_t>(stride);
        const std::size_t o = static_cast<std::size_t>(offset);
        // Only the vec3 itself must fit, not the whole stride: with 9 floats, stride 6 and offset
        // 0, vertex 1 is still read from floats 6 to 8.
        for (std::size_t v = 0; v * s + o + 3 <= floats; ++v) {
            float vec[3];
            std::memcpy(vec, bytes + (v * s + o) * sizeof(float), sizeof vec);
            texels.insert(texels.end(), vec, vec + 3);
        }
    }
    PadToRows(texels);
    return texels;
}

std::vector<std::uint32_t> TriangleTexels(const unsigned char* bytes, std::size_t size, bool strip, int phase) {
    std::vector<std::uint32_t> indices(size / sizeof(std::uint32_t));
    if (!indices.empty()) {
        std::memcpy(indices.data(), bytes, indices.size() * sizeof(std::uint32_t));
    }
    std::vector<std::uint32_t> texels;
    const std::size_t first = strip || phase < 0 ? 0 : static_cast<std::size_t>(phase);
    const std::size_t step = strip ? 1 : 3;
    // With 8 indices, a list of phase 1 gives triangles at 1 and 4; the lone index left at 7 is
    // dropped.
    for (std::size_t at = first; at + 3 <= indices.size(); at += step) {
        texels.insert(texels.end(), indices.begin() + static_cast<std::ptrdiff_t>(at),
                      indices.begin() + static_cast<std::ptrdiff_t>(at + 3));
    }
    PadToRows(texels);
    return texels;
}

bool ReplaceBufferBytes(std::vector<unsigned char>& bytes, const void* data, std::size_t size) {
    const unsigned char* from = static_cast<const unsigned char*>(data);
    // Sizes are compared first, so the byte comparison never reads past either buffer.
    const bool same = bytes.size() == size &&
        (from != nullptr ? std::equal(bytes.begin(), bytes.end(), from)
                         : std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }));
    if (same) {
        return false;
    }
    if (from != nullptr) {
        bytes.assign(from, from + size);
    } else {
        bytes.assign(size, 0);
    }
    return true;
}

std::vector<std::uint32_t> StripRunTexels(const unsigned char* bytes, std::size_t size, StripRun run) {
    std::vector<std::uint32_t> texels;
    // The subtraction is unsigned and would wrap for a length under 2.
    const std::size_t triangles = run.length >= 3 ? run.length - 2 : 0;
    texels.reserve(run.strips * triangles * 3);
    for (std::size_t s = 0; s < run.strips; ++s) {
        const std::size_t start = run.first + s * run.length;
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::uint32_t a = IndexAt(bytes, size, start + t);
            const std::uint32_t b = IndexAt(bytes, size, start + t + 1);
            // Parity restarts with each strip: indices 10, 11, 12, 13 give 10, 11, 12 and then 12,
            // 11, 13.
            texels.push_back(t % 2 == 1 ? b : a);
            texels.push_back(t % 2 == 1 ? a : b);
            texels.push_back(IndexAt(bytes, size, start + t + 2));
        }
    }
    PadToRows(texels);
    return texels;
}

std::vector<std::uint32_t> JoinedStrips(const unsigned char* bytes, std::size_t size, StripRun run) {
    std::vector<std::uint32_t> indices;
    indices.reserve(run.strips * (run.length + 1));
    for (std::size_t s = 0; s < run.strips; ++s) {
        // The restart goes between strips only, so two strips of 3 give 7 indices.
        if (s > 0) {
            indices.push_back(restartIndex);
        }
        for (std::size_t k = 0; k < run.length; ++k) {
            indices.push_back(IndexAt(bytes, size, run.first + s * run.length + k));
        }
    }
    return indices;
}

std::vector<std::uint32_t> NormalLineIndices(std::size_t triangles, bool edges) {
    static const std::uint32_t normals[] = {0, 1, 2, 3, 4, 5};
    static const std::uint32_t sides[] = {6, 7, 7, 8, 8, 6};
    std::vector<std::uint32_t> indices;
    indices.reserve(triangles * (edges ? 12 : 6));
    for (std::size_t t = 0; t < triangles; ++t) {
        // Triangle 1 starts at point 9: normals use 9 to 14, edges 15 to 17.
        const std::uint32_t first = static_cast<std::uint32_t>(t * normalLinePoints);
        for (std::uint32_t i : normals) {
            indices.push_back(first + i);
        }
        for (std::uint32_t i : sides) {
            if (edges) {
                indices.push_back(first + i);
            }
        }
    }
    return indices;
}
