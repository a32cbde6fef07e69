// What watching Kelmira.glsl costs a frame while the file stays unchanged,
// in app_bench (whose main starts the scene in the assets directory): the
// loop's pass with and without the poll, the whole pass as the program's
// loop makes it, and the poll alone (a read of the system's word on the
// file and one stat() of it, made on every pass). Registered after AppBench.cpp's benchmarks.
// How long a save takes to show is measured on the real program by
// reload_latency.py beside this file.
#include "SceneRender.h"
#include "ShaderReload.h"
#include "StartUp.h"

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

// The loop's whole pass as the program runs it (RunFrames), the swap
// included. An empty event posted in each frame ends the pass's event wait at
// once, so what is timed is the pass, not the up to 1/60 s it waits for
// events.
benchmark::State* passState = nullptr;

void TimedPassFrame() {
    if (!passState->KeepRunning()) {
        glfwSetWindowShouldClose(glfwGetCurrentContext(), GLFW_TRUE);
        return;
    }
    RenderFrame();
    glFinish();
    glfwPostEmptyEvent();
}

void BM_FramePass(benchmark::State& state) {
    GLFWwindow* window = glfwGetCurrentContext();
    RenderFrame();
    glFinish();
    passState = &state;
    RunFrames(window, TimedPassFrame);
    glfwSetWindowShouldClose(window, GLFW_FALSE);
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One poll of the unchanged file: what every pass of the loop adds.
void BM_PollUnchanged(benchmark::State& state) {
    for (auto _ : state) {
        PollShaderFile(glfwGetTime());
    }
}
BENCHMARK(BM_PollUnchanged);

}  // namespace
