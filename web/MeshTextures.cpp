/*
 * Repacks raw buffer bytes into flat arrays of three values a texel, and replaces a kept byte copy
 * only when its contents change. Both packers end in PadToRows, so even empty input gives one full
 * row of zeros.
 */
#include "MeshTextures.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
void PadToRows(std::vector<T>& texels) {
    // 1025 texels are 3075 values and take 2 rows, so the array grows to 2 * 1024 * 3 = 6144
    // values.
    texels.resize(MeshTextureRows(texels.size()) * meshTextureRow * 3, T(0));
}

}  // namespace

std::vector<float> VertexVec3Texels(const unsigned char* bytes, std::size_t size, int stride, int offset) {
    std::vector<float> texels;
    const std::size_t floats = size / sizeof(float);
    if (stride > 0 && offset >= 0) {
        const std::size_t s = static_cast<std::size_t>(stride);
        const std::size_t o = static_cast<std::size_t>(offset);
        // The three floats must fit, not the rest of the stride: 9 floats with stride 6 and offset
        // 0 give two texels.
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
    // A list of 10 indices at phase 1 gives triangles starting at 1, 4 and 7. A strip ignores the
    // phase, as it has a texel for each start.
    const std::size_t first = strip || phase < 0 ? 0 : static_cast<std::size_t>(phase);
    const std::size_t step = strip ? 1 : 3;
    for (std::size_t at = first; at + 3 <= indices.size(); at += step) {
        texels.insert(texels.end(), indices.begin() + static_cast<std::ptrdiff_t>(at),
                      indices.begin() + static_cast<std::ptrdiff_t>(at + 3));
    }
    PadToRows(texels);
    return texels;
}

bool ReplaceBufferBytes(std::vector<unsigned char>& bytes, const void* data, std::size_t size) {
    const unsigned char* from = static_cast<const unsigned char*>(data);
    // The sizes are compared first, so std::equal reads no more than size bytes from data.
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
