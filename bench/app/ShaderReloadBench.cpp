// What watching Kelmira.glsl costs a frame while the file stays unchanged,
// in app_bench (whose main starts the scene in the assets directory): the
// loop's pass with and without the poll, and the poll's two paths alone.
// Registered after AppBench.cpp's benchmarks and run in this order, since
// the look benchmark moves the poll's clock ahead of glfwGetTime().
#include "SceneRender.h"
#include "ShaderReload.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

namespace {

// The frame loop's pass at the start state, less the swap and the event
// wait: with arg 1 it polls as the loop does.
void BM_LoopPass(benchmark::State& state) {
    const bool poll = state.range(0) != 0;
    RenderFrame();
    glFinish();
    for (auto _ : state) {
        RenderFrame();
        glFinish();
        if (poll) {
            PollShaderFile(glfwGetTime());
        }
    }
}
BENCHMARK(BM_LoopPass)->Arg(0)->Arg(1)->ArgName("poll")->Unit(benchmark::kMicrosecond)->UseRealTime();

// A poll between two looks at the file: nearly every frame's.
void BM_PollBetweenLooks(benchmark::State& state) {
    const double now = glfwGetTime();
    PollShaderFile(now);  // a look; the polls below come before the next
    for (auto _ : state) {
        PollShaderFile(now);
    }
}
BENCHMARK(BM_PollBetweenLooks);

// A poll that looks: one stat() of the unchanged file. The loop makes about
// four a second. The clock goes on from one repetition to the next, since
// each look puts the next one 0.25 s later.
double lookClock = 0;

void BM_PollThatLooks(benchmark::State& state) {
    if (lookClock < glfwGetTime()) {
        lookClock = glfwGetTime();
    }
    for (auto _ : state) {
        lookClock += 0.25;
        PollShaderFile(lookClock);
    }
}
BENCHMARK(BM_PollThatLooks);

}  // namespace
