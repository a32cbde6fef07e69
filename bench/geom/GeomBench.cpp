// FillBuffers of both shapes next to a baseline that stores the same number
// of floats and indices into the same buffers: the ratio shows what the mesh
// arithmetic costs on top of the memory traffic.
// Arguments: resolution (every count), then 0 = positions and normals,
// 1 = positions, normals and texture coordinates.
#include "GlGeomCylinder.h"
#include "GlGeomSphere.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace {

struct Layout {
    int normOffset;
    int texOffset;
    unsigned int stride;
};
Layout LayoutOf(const benchmark::State& state) { return state.range(1) == 0 ? Layout{3, -1, 6} : Layout{3, 6, 8}; }

GlGeomSphere MakeShape(GlGeomSphere*, int n) { return GlGeomSphere(n, n); }
GlGeomCylinder MakeShape(GlGeomCylinder*, int n) { return GlGeomCylinder(n, n, n); }

template <typename Shape>
struct Buffers {
    std::vector<float> vertices;
    std::vector<unsigned int> indices;
    Buffers(const Shape& shape, const Layout& layout)
        : vertices(static_cast<size_t>(shape.GetNumVertices(layout.texOffset >= 0)) * layout.stride),
          indices(static_cast<size_t>(shape.GetNumElements())) {}
    int64_t Bytes() const {
        return static_cast<int64_t>(vertices.size() * sizeof(float) + indices.size() * sizeof(unsigned int));
    }
};

template <typename Shape>
void Fill(benchmark::State& state) {
    const Layout layout = LayoutOf(state);
    Shape shape = MakeShape(static_cast<Shape*>(nullptr), static_cast<int>(state.range(0)));
    Buffers<Shape> buffers(shape, layout);
    for (auto _ : state) {
        shape.FillBuffers(buffers.vertices.data(), buffers.indices.data(), 0, layout.normOffset, layout.texOffset,
                          layout.stride);
        benchmark::DoNotOptimize(buffers.vertices.data());
        benchmark::DoNotOptimize(buffers.indices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * buffers.Bytes());
}

// The same stores with no arithmetic behind them.
template <typename Shape>
void WriteBaseline(benchmark::State& state) {
    const Layout layout = LayoutOf(state);
    Shape shape = MakeShape(static_cast<Shape*>(nullptr), static_cast<int>(state.range(0)));
    Buffers<Shape> buffers(shape, layout);
    float* const vertices = buffers.vertices.data();
    unsigned int* const indices = buffers.indices.data();
    const size_t numFloats = buffers.vertices.size();
    const size_t numIndices = buffers.indices.size();
    // Values the compiler cannot see, so the loops stay plain (vectorised) stores.
    float value = 0.5f;
    unsigned int index = 7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(index);
        for (size_t i = 0; i < numFloats; ++i) {
            vertices[i] = value;
        }
        for (size_t i = 0; i < numIndices; ++i) {
            indices[i] = index;
        }
        benchmark::DoNotOptimize(vertices);
        benchmark::DoNotOptimize(indices);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * buffers.Bytes());
}

void Args(benchmark::internal::Benchmark* b) { b->ArgsProduct({{80, 255}, {0, 1}})->ArgNames({"res", "tex"}); }

BENCHMARK_TEMPLATE(Fill, GlGeomSphere)->Apply(Args);
BENCHMARK_TEMPLATE(WriteBaseline, GlGeomSphere)->Apply(Args);
BENCHMARK_TEMPLATE(Fill, GlGeomCylinder)->Apply(Args);
BENCHMARK_TEMPLATE(WriteBaseline, GlGeomCylinder)->Apply(Args);

}  // namespace

BENCHMARK_MAIN();
