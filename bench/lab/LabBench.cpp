// The overlay's cost: a whole Lab frame (the scene, then the panels beside it)
// into an offscreen framebuffer of an 800x600 scene and the panels' column,
// with the overlay hidden and shown,
// measured side by side in one run. Wall-clock time, each frame finished
// with glFinish, since llvmpipe rasterises on threads of its own.
//
// Run with a display, for example:
//   DISPLAY=:0 ./lab_bench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "AppState.h"
#include "KeyControls.h"
#include "LabApp.h"
#include "LabOptions.h"
#include "Overlay.h"
#include "SceneSetup.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

GLFWwindow* window = nullptr;

// Args: overlay (0 hidden, 1 shown), n (mesh resolution), fill (0 wireframe, 1 filled).
void BM_LabFrame(benchmark::State& state) {
    if (OverlayShown() != (state.range(0) != 0)) {
        ToggleOverlay();
    }
    SetMeshResolution(static_cast<int>(state.range(1)));
    if (wireframeOn == (state.range(2) != 0)) {
        ToggleWireframe();
    }
    for (int k = 0; k < 3; ++k) {
        LabFrame();  // the figure's rebuild, the overlay's layout
    }
    glFinish();
    for (auto _ : state) {
        LabFrame();
        glFinish();
    }
}
BENCHMARK(BM_LabFrame)
    ->ArgsProduct({{0, 1}, {4, 80}, {0, 1}})
    ->ArgNames({"overlay", "n", "fill"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The Lab's own start-up, as for a headless picture.
bool StartTheLab() {
    if (chdir(KELMIRA_ASSETS_DIR) != 0) {
        std::fprintf(stderr, "lab_bench: no %s\n", KELMIRA_ASSETS_DIR);
        return false;
    }
    const char* argv[] = {"KelmiraLab", "--screenshot", "unused.png"};
    LabOptions options;
    std::string error;
    if (ParseLabOptions(3, argv, options, error) != LabCommand::Run) {
        return false;
    }
    window = StartLab(options);
    return window != nullptr && DrawOffscreen(window, 800, 600);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!StartTheLab()) {
        std::fprintf(stderr, "lab_bench: the Lab did not start (is DISPLAY set?)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopLab();
    return 0;
}
