// Loading code-block files: cost per block for many small blocks, and one
// huge block against a plain fread of the same file. The registry only grows,
// so every iteration loads names not seen before, and iteration counts are
// fixed to keep the registry's memory in bounds.
#include "GlShaderMgr.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string TempPath(const char* what) {
    return "/tmp/kelmira_shader_bench_" + std::to_string(getpid()) + "_" + what + ".glsl";
}

void WriteFile(const std::string& path, const std::string& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
}

int runCounter = 0;  // makes the block names of every generated file unique

std::string SmallBlocksFile(long blocks) {
    const std::string prefix = "r" + std::to_string(runCounter++) + "_";
    std::string text = "// generated\n";
    for (long b = 0; b < blocks; ++b) {
        text += "#beginglsl vertexshader " + prefix + std::to_string(b) + "\n";
        text += "void main() { gl_Position = vec4(0.0); }\n#endglsl\n";
    }
    return text;
}

void BM_LoadSmallBlocks(benchmark::State& state) {
    const long blocks = state.range(0);
    const std::string path = TempPath("small");
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(path, SmallBlocksFile(blocks));
        state.ResumeTiming();
        if (!GlShaderMgr::LoadShaderSource(path.c_str())) {
            state.SkipWithError("load failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * blocks);
    std::remove(path.c_str());
}
// About 50,000 blocks per repetition whatever the file size.
BENCHMARK(BM_LoadSmallBlocks)->Arg(1000)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSmallBlocks)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSmallBlocks)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr std::size_t hugeBytes = 100u << 20;
const char* const hugeBeginFormat = "#beginglsl codeblock huge_%08d\n";

// One block of 100 MB of 63-character lines; only the name on the first line
// changes between iterations, rewritten in place.
bool hugeFileMade = false;

const std::string& HugeFile() {
    static const std::string path = [] {
        hugeFileMade = true;
        const std::string p = TempPath("huge");
        char begin[64];
        std::snprintf(begin, sizeof begin, hugeBeginFormat, 0);
        std::string text = begin;
        const std::string line(63, 'x');
        while (text.size() < hugeBytes) {
            text += line;
            text += '\n';
        }
        text += "#endglsl\n";
        WriteFile(p, text);
        return p;
    }();
    return path;
}

void RenameHugeBlock(const std::string& path) {
    char begin[64];
    std::snprintf(begin, sizeof begin, hugeBeginFormat, runCounter++);
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (f != nullptr) {
        std::fwrite(begin, 1, std::string(begin).size(), f);
        std::fclose(f);
    }
}

void BM_LoadHugeBlock(benchmark::State& state) {
    const std::string& path = HugeFile();
    for (auto _ : state) {
        state.PauseTiming();
        RenameHugeBlock(path);
        state.ResumeTiming();
        if (!GlShaderMgr::LoadShaderSource(path.c_str())) {
            state.SkipWithError("load failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(hugeBytes));
}
// One 100 MB record stays in the registry per iteration.
BENCHMARK(BM_LoadHugeBlock)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FreadHugeFile(benchmark::State& state) {
    const std::string& path = HugeFile();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t total = 0;
        std::size_t got = 0;
        while (f != nullptr && (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
            total += got;
            benchmark::DoNotOptimize(buffer.data());
        }
        if (f != nullptr) {
            std::fclose(f);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(hugeBytes));
}
BENCHMARK(BM_FreadHugeFile)->Unit(benchmark::kMillisecond);

// The floor for any loader that keeps the text: one fread into 100 MB of
// memory fresh from the system, so every page is faulted in once.
void BM_FreadIntoFreshBuffer(benchmark::State& state) {
    const std::string& path = HugeFile();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<char>* held = new std::vector<char>(hugeBytes + 64);
        if (f != nullptr) {
            benchmark::DoNotOptimize(std::fread(held->data(), 1, held->size(), f));
            std::fclose(f);
        }
        state.PauseTiming();
        delete held;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(hugeBytes));
}
BENCHMARK(BM_FreadIntoFreshBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (hugeFileMade) {
        std::remove(HugeFile().c_str());
    }
    return 0;
}
