// What the diagnostics module costs a reload: every check of the shipped
// Kelmira.glsl's blocks (each block's own text, then the stages of both
// programs against each other), and the explanation of one mistake's
// compiler log, as Mesa writes it, with its knock-on lines. The file is
// read once, untimed; the registry's blocks are what the reload hands over.
#include "GlShaderMgr.h"
#include "ShaderDiagnostics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<DiagnosticBlock> ShippedBlocks() {
    GlShaderMgr::ClearShdrInfo();
    GlShaderMgr::LoadShaderSource(KELMIRA_ASSETS_DIR "/Kelmira.glsl");
    std::vector<DiagnosticBlock> blocks;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& b = GlShaderMgr::GetShdrInfo(i);
        blocks.push_back({b.blockName, b.shaderType, b.beginLine, b.endLine, b.sourceText});
    }
    return blocks;
}

const std::vector<DiagnosticProgram> programs = {
    {{"vertexShader_PosColorOnly2", "fragmentShader_simple"}, {"projectionMatrix", "modelviewMatrix"}},
    {{"vertexShader_PosColorNormalInfo", "geomShaderNormals", "fragmentShader_simple"},
     {"projectionMatrix", "modelviewMatrix", "drawEdges", "cullBackFaces"}}};

// Every check a reload makes of the whole file before and after compiling.
void BM_CheckWholeFile(benchmark::State& state) {
    const std::vector<DiagnosticBlock> blocks = ShippedBlocks();
    if (blocks.size() != 4) {
        state.SkipWithError("the shipped Kelmira.glsl was not read");
        return;
    }
    for (auto _ : state) {
        std::size_t found = 0;
        for (const DiagnosticBlock& b : blocks) {
            bool refused = false;
            found += CheckBlockText(b, true, refused).size();
        }
        found += CheckPrograms(blocks, programs).size();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_CheckWholeFile)->Unit(benchmark::kMicrosecond);

// One undeclared name in the plain vertex shader: Mesa's 27 lines (the error,
// two calls with their candidate lists, a warning), explained and folded.
void BM_ExplainOneMistake(benchmark::State& state) {
    const std::vector<DiagnosticBlock> blocks = ShippedBlocks();
    std::string log = "0:21(29): error: `lightDr' undeclared\n"
                      "0:21(22): error: no matching function for call to `dot(vec3, error)'; candidates are:\n";
    for (const char* t : {"float", "vec2", "vec3", "vec4"}) {
        log += std::string("0:21(22): error:    float dot(") + t + ", " + t + ")\n";
    }
    log += "0:21(18): error: no matching function for call to `max(error, float)'; candidates are:\n";
    for (int i = 0; i < 20; ++i) {
        log += "0:21(18): error:    vec3 max(vec3, float)\n";
    }
    log += "0:22(54): warning: `diffuse' used uninitialized\n";
    for (auto _ : state) {
        const std::vector<ShaderDiagnostic> d = FoldByBlock(DiagnoseCompilerLog(log, blocks[0]));
        benchmark::DoNotOptimize(FormatDiagnostic(d[0], "Kelmira.glsl"));
    }
}
BENCHMARK(BM_ExplainOneMistake)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
