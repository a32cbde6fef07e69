// Run with a display, for example:
//   DISPLAY=:0 ./app_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceGeometry.h"
#include "FloorSurfaceMesh.h"
#include "GlErrors.h"
#include "KeyControls.h"
#include "OffscreenTarget.h"
#include "SceneRender.h"
#include "SceneSetup.h"
#include "StartUp.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

GLFWwindow* window = nullptr;
OffscreenTarget offscreen;  // the frames are drawn here

// Mesh resolutions for the build figures: the start value, the top of the key range, and a few between.
void Resolutions(benchmark::internal::Benchmark* b) {
    for (int n : {4, 10, 20, 40, 60, 80}) {
        b->Arg(n);
    }
}

void BM_FloorGeneration(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> vertices(static_cast<std::size_t>(floorFloatsPerVertex * FloorNumVertices(n)));
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(FloorNumIndices(n)));
    for (auto _ : state) {
        GenerateFloorVertices(n, vertices.data(), static_cast<int>(vertices.size()));
        GenerateFloorIndices(n, indices.data(), static_cast<int>(indices.size()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorGeneration)->Apply(Resolutions);

void BM_SurfaceGeneration(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> vertices(static_cast<std::size_t>(surfaceFloatsPerVertex * SurfaceNumVertices(n)));
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(SurfaceNumIndices(n)));
    for (auto _ : state) {
        GenerateSurfaceVertices(n, vertices.data(), static_cast<int>(vertices.size()));
        GenerateSurfaceIndices(n, indices.data(), static_cast<int>(indices.size()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SurfaceGeneration)->Apply(Resolutions);

void SetResolution(int n) {
    SetMeshResolution(n);
    RenderFrame();  // lets the figure rebuild outside the timing
    glFinish();
}

// Generation plus upload, as the M key does it.
void BM_BuildFloorAndSurfaceMesh(benchmark::State& state) {
    SetResolution(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BuildFloorMesh();
        BuildSurfaceMesh();
        glFinish();
    }
}
BENCHMARK(BM_BuildFloorAndSurfaceMesh)->Apply(Resolutions)->Unit(benchmark::kMicrosecond);

// One frame in the start-up GL state (wireframe, culling on): args n, mode.
void BM_Frame(benchmark::State& state) {
    SetResolution(static_cast<int>(state.range(0)));
    normalMode = static_cast<int>(state.range(1));
    RenderFrame();
    glFinish();
    for (auto _ : state) {
        RenderFrame();
        glFinish();
    }
    normalMode = 0;
}
BENCHMARK(BM_Frame)->ArgsProduct({{4, 80}, {0, 1, 2}})->ArgNames({"n", "mode"})->Unit(benchmark::kMillisecond);

// Shift+M at 79 until the end of the next frame, which rebuilds the figure too.
void BM_ShiftMAt79ToFrameEnd(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SetResolution(79);
        state.ResumeTiming();
        KeyCallback(window, GLFW_KEY_M, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
        RenderFrame();
        glFinish();
    }
    SetResolution(4);
}
BENCHMARK(BM_ShiftMAt79ToFrameEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's own start-up, then frames into an 800x600 framebuffer.
bool SetUpScene() {
    glfwSetErrorCallback(ErrorCallback);
    if (chdir(KELMIRA_ASSETS_DIR) != 0 || !glfwInit()) {
        std::fprintf(stderr, "app_bench: no assets directory or no display\n");
        return false;
    }
    window = CreateDemoWindow();
    if (window == nullptr) {
        std::fprintf(stderr, "app_bench: no window\n");
        return false;
    }
    glfwMakeContextCurrent(window);
    if (!InitializeGlew()) {
        std::fprintf(stderr, "app_bench: no GLEW\n");
        return false;
    }
    StartScene(window);

    std::string error;
    if (!offscreen.Create(800, 600, error)) {
        std::fprintf(stderr, "app_bench: %s\n", error.c_str());
        return false;
    }
    return !ReportGlErrors();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!SetUpScene()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleaseScene();
    glfwTerminate();
    return 0;
}
