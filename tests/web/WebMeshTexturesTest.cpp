// The textures the page's normal lines fetch, made from buffer bytes: each
// vertex's vec3 at its offset, and each triangle's corners of a list, a
// strip or a run of strips; a run of strips joined into one; and when new
// bytes for a buffer make them again.
#include "MeshTextures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <typename T>
std::vector<unsigned char> Bytes(const std::vector<T>& values) {
    std::vector<unsigned char> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The texels before the padding, which is zeros up to a whole row.
template <typename T>
std::vector<T> Unpadded(std::vector<T> texels, std::size_t values) {
    EXPECT_EQ(texels.size(), MeshTextureRows(values) * meshTextureRow * 3);
    for (std::size_t i = values; i < texels.size(); ++i) {
        EXPECT_EQ(texels[i], T(0)) << i;
    }
    texels.resize(values);
    return texels;
}

TEST(VertexVec3Texels, TakesTheVec3AtItsOffsetFromEveryWholeVertex) {
    // Two vertices of position and normal (stride 6), and half of a third.
    const std::vector<float> buffer{1, 2, 3, 0, 1, 0, 4, 5, 6, 1, 0, 0, 7, 8};
    const std::vector<unsigned char> bytes = Bytes(buffer);
    EXPECT_EQ(Unpadded(VertexVec3Texels(bytes.data(), bytes.size(), 6, 0), 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Unpadded(VertexVec3Texels(bytes.data(), bytes.size(), 6, 3), 6), (std::vector<float>{0, 1, 0, 1, 0, 0}));
    // Tightly packed positions (the floor's): stride 3.
    EXPECT_EQ(Unpadded(VertexVec3Texels(bytes.data(), 9 * sizeof(float), 3, 0), 9),
              (std::vector<float>{1, 2, 3, 0, 1, 0, 4, 5, 6}));
}

TEST(TriangleTexels, ListsTakeThreeIndicesATriangleFromTheirPhase) {
    const std::vector<std::uint32_t> indices{0, 1, 2, 2, 1, 3, 9};
    const std::vector<unsigned char> bytes = Bytes(indices);
    EXPECT_EQ(Unpadded(TriangleTexels(bytes.data(), bytes.size(), false, 0), 6),
              (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(Unpadded(TriangleTexels(bytes.data(), bytes.size(), false, 1), 6),
              (std::vector<std::uint32_t>{1, 2, 2, 1, 3, 9}));
}

TEST(TriangleTexels, StripsTakeEveryRunOfThreeIndices) {
    // The floor's first strip at resolution 1: 0, 2, 1, 3.
    const std::vector<std::uint32_t> indices{0, 2, 1, 3};
    const std::vector<unsigned char> bytes = Bytes(indices);
    EXPECT_EQ(Unpadded(TriangleTexels(bytes.data(), bytes.size(), true, 0), 6),
              (std::vector<std::uint32_t>{0, 2, 1, 2, 1, 3}));
}

TEST(MeshTextureRows, CountsWholeRowsOfThreeValuesATexel) {
    EXPECT_EQ(MeshTextureRows(0), 1u);
    EXPECT_EQ(MeshTextureRows(3), 1u);
    EXPECT_EQ(MeshTextureRows(3 * meshTextureRow), 1u);
    EXPECT_EQ(MeshTextureRows(3 * meshTextureRow + 3), 2u);
    // The sphere at resolution 80: 6322 vertices.
    EXPECT_EQ(MeshTextureRows(3 * 6322), 7u);
}

TEST(TriangleTexels, TooFewIndicesMakeNoTriangle) {
    const std::vector<std::uint32_t> indices{4, 5};
    const std::vector<unsigned char> bytes = Bytes(indices);
    EXPECT_EQ(Unpadded(TriangleTexels(bytes.data(), bytes.size(), true, 0), 0), std::vector<std::uint32_t>{});
    EXPECT_EQ(Unpadded(TriangleTexels(nullptr, 0, false, 0), 0), std::vector<std::uint32_t>{});
}

// The floor's rows at resolution 1 (two strips of four) and a third strip
// cut short by the end of the buffer.
const std::vector<std::uint32_t> twoRows{0, 2, 1, 3, 2, 4, 3, 5, 7, 9};

// A run of strips drawn in one call: each strip's triangles as GL forms
// them (odd ones from their second corner), none across two strips.
TEST(StripRunTexels, ListsEachStripsTrianglesInWindingOrder) {
    const std::vector<unsigned char> bytes = Bytes(twoRows);
    EXPECT_EQ(Unpadded(StripRunTexels(bytes.data(), bytes.size(), StripRun{0, 4, 2}), 12),
              (std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}));
    EXPECT_EQ(Unpadded(StripRunTexels(bytes.data(), bytes.size(), StripRun{4, 4, 1}), 6),
              (std::vector<std::uint32_t>{2, 4, 3, 3, 4, 5}));
    // Past the end the indices are 0, as the joined strips' are.
    EXPECT_EQ(Unpadded(StripRunTexels(bytes.data(), bytes.size(), StripRun{8, 4, 1}), 6),
              (std::vector<std::uint32_t>{7, 9, 0, 0, 9, 0}));
    EXPECT_EQ(Unpadded(StripRunTexels(bytes.data(), bytes.size(), StripRun{0, 2, 3}), 0), std::vector<std::uint32_t>{});
}

TEST(JoinedStrips, JoinsTheStripsByTheRestartIndex) {
    const std::vector<unsigned char> bytes = Bytes(twoRows);
    EXPECT_EQ(JoinedStrips(bytes.data(), bytes.size(), StripRun{0, 4, 2}),
              (std::vector<std::uint32_t>{0, 2, 1, 3, restartIndex, 2, 4, 3, 5}));
    EXPECT_EQ(JoinedStrips(bytes.data(), bytes.size(), StripRun{4, 4, 1}), (std::vector<std::uint32_t>{2, 4, 3, 5}));
}

// Only bytes that differ make the textures again: M at 80 uploads the same
// floor and surface, which then cost no new textures.
TEST(ReplaceBufferBytes, TellsWhetherTheBytesChanged) {
    const unsigned char abc[] = {1, 2, 3};
    const unsigned char abd[] = {1, 2, 4};
    const unsigned char zeros[] = {0, 0, 0};
    struct Case {
        const char* what;
        std::vector<unsigned char> held;
        const unsigned char* data;  // null: zeros
        std::size_t size;
        bool changed;
        std::vector<unsigned char> after;
    };
    const Case cases[] = {
        {"the same bytes", {1, 2, 3}, abc, 3, false, {1, 2, 3}},
        {"one byte differs", {1, 2, 3}, abd, 3, true, {1, 2, 4}},
        {"fewer", {1, 2, 3}, abc, 2, true, {1, 2}},
        {"more", {1, 2}, abc, 3, true, {1, 2, 3}},
        {"into an empty copy", {}, abc, 3, true, {1, 2, 3}},
        {"nothing for nothing", {}, abc, 0, false, {}},
        {"zeros for no data", {1, 2, 3}, nullptr, 3, true, {0, 0, 0}},
        {"no data over zeros", {0, 0, 0}, nullptr, 3, false, {0, 0, 0}},
        {"zeros as data over zeros", {0, 0, 0}, zeros, 3, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = c.held;
        EXPECT_EQ(ReplaceBufferBytes(bytes, c.data, c.size), c.changed) << c.what;
        EXPECT_EQ(bytes, c.after) << c.what;
    }
}

// The lines join the points of their own triangle alone, in the geometry
// shader's order: the three normals (corner to tip), then the edges 0-1,
// 1-2, 2-0 between the edge points, and without edges the normals alone.
TEST(NormalLineIndices, JoinEachTrianglesOwnPointsNormalsFirst) {
    const std::vector<std::uint32_t> withEdges{0, 1,  2,  3,  4,  5,  6,  7,  7,  8,  8,  6,
                                               9, 10, 11, 12, 13, 14, 15, 16, 16, 17, 17, 15};
    EXPECT_EQ(NormalLineIndices(2, true), withEdges);
    EXPECT_EQ(NormalLineIndices(2, false), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(NormalLineIndices(0, true).empty());
    // Far into a large draw (n = 80's surface and more), still 9 points a triangle.
    const std::size_t many = 100000;
    const std::vector<std::uint32_t> all = NormalLineIndices(many, true);
    ASSERT_EQ(all.size(), many * 12);
    EXPECT_EQ(all[(many - 1) * 12], (many - 1) * normalLinePoints);
    EXPECT_EQ(all.back(), (many - 1) * normalLinePoints + 6);
}

}  // namespace
