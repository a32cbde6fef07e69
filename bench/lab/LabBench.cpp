// The overlay's and the frame inspector's costs: a whole Lab frame (the
// scene, then the panels beside it) into an offscreen framebuffer of an
// 800x600 scene and the panels' column, with the overlay hidden and shown,
// and with the overlay hidden in inspect mode, recording the draw list,
// stepping to a draw, picking a pixel and probing a line there (as the
// inspector panel's field does), measured side by side in one run.
// Wall-clock time, each frame finished with glFinish, since llvmpipe
// rasterises on threads of its own.
//
// Run with a display, for example:
//   DISPLAY=:0 ./lab_bench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "AppState.h"
#include "Inspector.h"
#include "KeyControls.h"
#include "LabApp.h"
#include "LabOptions.h"
#include "LabWindow.h"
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

void UseScene(int n, bool filled) {
    SetMeshResolution(n);
    if (wireframeOn == filled) {
        ToggleWireframe();
    }
}

// Args: overlay (0 hidden, 1 shown), n (mesh resolution), fill (0 wireframe, 1 filled).
void BM_LabFrame(benchmark::State& state) {
    SetInspectMode(false);
    if (OverlayShown() != (state.range(0) != 0)) {
        ToggleOverlay();
    }
    UseScene(static_cast<int>(state.range(1)), state.range(2) != 0);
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

// What an inspected frame does beyond recording its draw list.
enum Inspecting { recordOnly, stepToHalf, pickAPixel, stepAndPick };

// A pixel of the floor at the start view (GL's rows), where a pick reads a
// triangle back and works out its stages.
constexpr int floorPixelX = 259;
constexpr int floorPixelY = 235;

// Args: what (Inspecting), n, fill; the overlay hidden, so that the figures
// are the inspector's. In inspect mode every frame is recorded and outlined;
// a pick is made again every frame (the ID pass, the readback, the stages).
void BM_InspectedFrame(benchmark::State& state) {
    if (OverlayShown()) {
        ToggleOverlay();
    }
    UseScene(static_cast<int>(state.range(1)), state.range(2) != 0);
    SetInspectMode(false);
    SetInspectMode(true);
    LabFrame();  // the draw list, the inspector's shaders
    const int what = static_cast<int>(state.range(0));
    if (what == stepToHalf || what == stepAndPick) {
        ChooseDraw(static_cast<int>(LastDrawList().draws.size()) / 2);
    }
    if (what == pickAPixel || what == stepAndPick) {
        PickAt(floorPixelX, floorPixelY);
    }
    for (int k = 0; k < 3; ++k) {
        LabFrame();  // the figure's rebuild, the ID framebuffer
    }
    glFinish();
    for (auto _ : state) {
        LabFrame();
        glFinish();
    }
    SetInspectMode(false);
}
BENCHMARK(BM_InspectedFrame)
    ->ArgsProduct({{recordOnly, stepToHalf, pickAPixel, stepAndPick}, {4, 80}, {0, 1}})
    ->ArgNames({"what", "n", "fill"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Lines of the shipped Kelmira.glsl a probe takes: each stage's, and a
// second one of it that a new probe alternates with.
constexpr int fragColorLine = 53;  // fragColor = vec4(theColor, 1.0)
constexpr int colorInLine = 48;    // in vec3 theColor: its value as main begins
constexpr int positionLine = 34;   // gl_Position = projectionMatrix * (modelviewMatrix * ...)
constexpr int diffuseLine = 38;    // float diffuse = ...

// Args: stage (0 none, 1 fragment, 2 vertex), fresh (0 the same line every
// frame, its program kept; 1 two lines of the block in turn, so that every
// frame builds the probe's program, as the first frame after a line is
// typed does); n 4, filled, the overlay hidden. Each frame is picked at the
// floor's pixel and probed there: what a student waits for after typing a
// line is one fresh frame.
void BM_ProbedFrame(benchmark::State& state) {
    if (OverlayShown()) {
        ToggleOverlay();
    }
    UseScene(4, true);
    SetInspectMode(false);
    SetInspectMode(true);
    PickAt(floorPixelX, floorPixelY);
    const int stage = static_cast<int>(state.range(0));
    const bool fresh = state.range(1) != 0;
    const int lines[3][2] = {{0, 0}, {fragColorLine, colorInLine}, {positionLine, diffuseLine}};
    const int first = lines[stage][0];
    const int second = lines[stage][fresh ? 1 : 0];
    ProbeLineAt(first);
    for (int k = 0; k < 3; ++k) {
        LabFrame();
    }
    glFinish();
    if (stage != 0 && (LastProbe() == nullptr || !LastProbe()->error.empty())) {
        state.SkipWithError("the probe found no value at the floor's pixel");
        SetInspectMode(false);
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        ProbeLineAt(++frame % 2 == 0 ? first : second);
        LabFrame();
        glFinish();
    }
    ProbeLineAt(0);
    SetInspectMode(false);
}
BENCHMARK(BM_ProbedFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->ArgNames({"stage", "fresh"})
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
