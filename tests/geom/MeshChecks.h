// Test helpers shared by the sphere and cylinder tests: filling plain arrays
// guarded by markers, reading vertices back, and checking orientation and
// closure of the triangle list.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace meshcheck {

// Offsets and stride in floats, as the upload passes them.
struct Layout {
    const char* name;
    int normOffset;
    int texOffset;
    unsigned int stride;
    bool HasTex() const { return texOffset >= 0; }
};
constexpr Layout kPos{"Pos", -1, -1, 3};
constexpr Layout kPosNorm{"PosNorm", 3, -1, 6};
constexpr Layout kPosTex{"PosTex", -1, 3, 5};
constexpr Layout kPosNormTex{"PosNormTex", 3, 6, 8};
constexpr std::array<Layout, 4> kLayouts{kPos, kPosNorm, kPosTex, kPosNormTex};

using Vec3 = std::array<float, 3>;

inline uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A quiet NaN with a payload no arithmetic produces, and an index no mesh reaches.
constexpr uint32_t kFloatMarkerBits = 0x7fc0beefu;
constexpr unsigned int kIndexMarker = 0xdeadbeefu;
constexpr size_t kGuard = 32;

inline float FloatMarker() {
    float f;
    std::memcpy(&f, &kFloatMarkerBits, sizeof f);
    return f;
}

struct Mesh {
    Layout layout;
    int numVertices = 0;
    int numElements = 0;
    std::vector<float> vertices;        // numVertices * stride, then kGuard markers
    std::vector<unsigned int> indices;  // numElements, then kGuard markers

    const float* At(unsigned int v) const { return vertices.data() + static_cast<size_t>(v) * layout.stride; }
    Vec3 Pos(unsigned int v) const { return {At(v)[0], At(v)[1], At(v)[2]}; }
    Vec3 Normal(unsigned int v) const {
        const float* n = At(v) + layout.normOffset;
        return {n[0], n[1], n[2]};
    }
    std::array<float, 2> Tex(unsigned int v) const {
        const float* t = At(v) + layout.texOffset;
        return {t[0], t[1]};
    }
};

// Fills marker-guarded arrays sized by the shape's own count functions.
template <typename Shape>
Mesh Fill(Shape& shape, const Layout& layout) {
    Mesh mesh;
    mesh.layout = layout;
    mesh.numVertices = shape.GetNumVertices(layout.HasTex());
    mesh.numElements = shape.GetNumElements();
    mesh.vertices.assign(static_cast<size_t>(mesh.numVertices) * layout.stride + kGuard, FloatMarker());
    mesh.indices.assign(static_cast<size_t>(mesh.numElements) + kGuard, kIndexMarker);
    shape.FillBuffers(mesh.vertices.data(), mesh.indices.data(), 0, layout.normOffset, layout.texOffset, layout.stride);
    return mesh;
}

// Every float and index of the mesh written, nothing past the end, every index in range.
inline ::testing::AssertionResult FullyWrittenInRange(const Mesh& mesh) {
    const size_t floats = static_cast<size_t>(mesh.numVertices) * mesh.layout.stride;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const bool marked = Bits(mesh.vertices[i]) == kFloatMarkerBits;
        if (marked != (i >= floats)) {
            return ::testing::AssertionFailure() << (marked ? "float never written" : "float written past the end")
                                                 << " at " << i << " (vertex " << i / mesh.layout.stride << ")";
        }
    }
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
        const bool marked = mesh.indices[i] == kIndexMarker;
        if (i >= static_cast<size_t>(mesh.numElements)) {
            if (!marked) {
                return ::testing::AssertionFailure() << "index written past the end at " << i;
            }
        } else if (mesh.indices[i] >= static_cast<unsigned int>(mesh.numVertices)) {
            return ::testing::AssertionFailure()
                << "index " << i << " = " << mesh.indices[i] << " out of range " << mesh.numVertices;
        }
    }
    return ::testing::AssertionSuccess();
}

// The counts of a shape's table row: vertices without and with texture
// coordinates, indices.
struct RowCounts {
    int verticesWithout, verticesWith, indices;
};

// In every layout the shape's counts are the row's and its fill writes
// exactly its buffers.
template <typename Shape>
void ExpectRowInEveryLayout(Shape& shape, const RowCounts& row) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const Mesh mesh = Fill(shape, layout);
        EXPECT_EQ(mesh.numVertices, layout.HasTex() ? row.verticesWith : row.verticesWithout);
        EXPECT_EQ(mesh.numElements, row.indices);
        EXPECT_TRUE(FullyWrittenInRange(mesh));
    }
}

inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Vec3& a, const Vec3& b) {
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

// Outward direction for a triangle, given its three corner positions.
using Outward = std::function<Vec3(const Vec3&, const Vec3&, const Vec3&)>;

// Every triangle counter-clockwise seen from outside: its normal points outward.
inline ::testing::AssertionResult AllCounterClockwiseFromOutside(const Mesh& mesh, const Outward& outward) {
    for (int t = 0; t + 2 < mesh.numElements; t += 3) {
        const Vec3 a = mesh.Pos(mesh.indices[t]);
        const Vec3 b = mesh.Pos(mesh.indices[t + 1]);
        const Vec3 c = mesh.Pos(mesh.indices[t + 2]);
        const Vec3 normal = Cross(Sub(b, a), Sub(c, a));
        if (!(Dot(normal, outward(a, b, c)) > 0.0)) {
            return ::testing::AssertionFailure()
                << "triangle " << t / 3 << " (" << mesh.indices[t] << ", " << mesh.indices[t + 1] << ", "
                << mesh.indices[t + 2] << ") faces inward or is degenerate";
        }
    }
    return ::testing::AssertionSuccess();
}

// The triangles form one closed, consistently oriented surface once vertices
// at the same position are merged: every directed edge occurs exactly once and
// so does its reverse. Catches missing, doubled or misconnected triangles.
inline ::testing::AssertionResult ClosedAndConsistent(const Mesh& mesh) {
    std::map<std::array<uint32_t, 3>, int> ids;
    auto id = [&](unsigned int v) {
        const Vec3 p = mesh.Pos(v);
        const std::array<uint32_t, 3> key{Bits(p[0] + 0.0f), Bits(p[1] + 0.0f), Bits(p[2] + 0.0f)};
        return ids.emplace(key, static_cast<int>(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (int t = 0; t + 2 < mesh.numElements; t += 3) {
        for (int e = 0; e < 3; ++e) {
            ++edges[{id(mesh.indices[t + e]), id(mesh.indices[t + (e + 1) % 3])}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) {
            return ::testing::AssertionFailure()
                << "edge between position ids " << edge.first << " and " << edge.second << " used " << count
                << " times, reverse " << (reverse == edges.end() ? 0 : reverse->second) << " times";
        }
    }
    return ::testing::AssertionSuccess();
}

// Bit-exact comparison of a vertex attribute, so -0 and 0 differ.
inline ::testing::AssertionResult SameBits(const float* got, const std::vector<float>& want) {
    for (size_t i = 0; i < want.size(); ++i) {
        if (Bits(got[i]) != Bits(want[i])) {
            return ::testing::AssertionFailure()
                << "component " << i << ": got " << got[i] << " (0x" << std::hex << Bits(got[i]) << "), want "
                << want[i] << " (0x" << Bits(want[i]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A tiny mesh with positions and normals against its full expected arrays:
// the counts, every float bit for bit and every index.
template <size_t NumFloats, size_t NumIndices>
void ExpectFullArrays(const Mesh& mesh, const float (&vertices)[NumFloats], const unsigned int (&indices)[NumIndices]) {
    ASSERT_EQ(mesh.numVertices * 6, static_cast<int>(NumFloats));
    ASSERT_EQ(mesh.numElements, static_cast<int>(NumIndices));
    EXPECT_TRUE(SameBits(mesh.vertices.data(), std::vector<float>(std::begin(vertices), std::end(vertices))));
    EXPECT_EQ(std::vector<unsigned int>(mesh.indices.begin(), mesh.indices.begin() + mesh.numElements),
              std::vector<unsigned int>(std::begin(indices), std::end(indices)));
}

// Layouts must agree: every attribute of `mesh` equals, bit for bit, that of
// the same vertex in `full` (all attributes). The vertices without texture
// coordinates are a prefix of those with them, the seam column coming last;
// `seamShift` maps a seam-column vertex of `full` to its column-0 twin.
inline ::testing::AssertionResult AgreesWithFullLayout(const Mesh& mesh, const Mesh& full, unsigned int seamShift) {
    for (int v = 0; v < mesh.numVertices; ++v) {
        const float* got = mesh.At(static_cast<unsigned int>(v));
        const float* want = full.At(static_cast<unsigned int>(v));
        auto check = [&](int gotOffset, int wantOffset, int count, const char* what) {
            for (int k = 0; k < count; ++k) {
                if (Bits(got[gotOffset + k]) != Bits(want[wantOffset + k])) {
                    return ::testing::AssertionFailure()
                        << mesh.layout.name << ": vertex " << v << " " << what << " component " << k << " differs";
                }
            }
            return ::testing::AssertionSuccess();
        };
        if (auto r = check(0, 0, 3, "position"); !r)
            return r;
        if (mesh.layout.normOffset >= 0) {
            if (auto r = check(mesh.layout.normOffset, full.layout.normOffset, 3, "normal"); !r)
                return r;
        }
        if (mesh.layout.HasTex()) {
            if (auto r = check(mesh.layout.texOffset, full.layout.texOffset, 2, "texture coordinates"); !r)
                return r;
        }
    }
    for (int i = 0; i < mesh.numElements; ++i) {
        unsigned int want = full.indices[i];
        if (!mesh.layout.HasTex() && want >= static_cast<unsigned int>(mesh.numVertices)) {
            want -= seamShift;
        }
        if (mesh.indices[i] != want) {
            return ::testing::AssertionFailure()
                << mesh.layout.name << ": index " << i << " is " << mesh.indices[i] << ", want " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace meshcheck
