// Loading code-block files into an empty registry, as the program does at
// start-up: the cost per block for files of many small blocks, read from a
// file (the loader) and from memory (the parser alone), and one big block.
// The registry is emptied, untimed, before every load.
//
// Memory, the second argument: with fresh:0 the memory the registry freed is
// reused by the next load (main keeps malloc from giving any back), so the
// time is the loader's own work. With fresh:1 every free page goes back to
// the system before each load, as for the program's one load at start-up,
// and the page faults of first touching it are part of the time. Without
// either, which load pays for fresh pages would depend on what ran before.
#include "GlShaderMgr.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Each block is three short lines: begin line, one line of GLSL, end line.
std::string SmallBlocksText(long blocks) {
    std::string text = "// generated\n";
    for (long b = 0; b < blocks; ++b) {
        text += "#beginglsl vertexshader block_" + std::to_string(b) + "\n";
        text += "void main() { gl_Position = vec4(0.0); }\n#endglsl\n";
    }
    return text;
}

// One block of 63-character lines, about `bytes` long.
std::string BigBlockText(long bytes) {
    std::string text = "#beginglsl codeblock big\n";
    const std::string line(63, 'x');
    while (text.size() < static_cast<std::size_t>(bytes)) {
        text += line;
        text += '\n';
    }
    return text + "#endglsl\n";
}

// The files, written once per content into a private folder (mkdtemp's,
// 0700, so no one else can plant a link there) and removed with it when the
// benchmark ends.
class Files {
public:
    ~Files() {
        for (const auto& entry : paths) {
            std::remove(entry.second.c_str());
        }
        if (!folder.empty()) {
            rmdir(folder.c_str());
        }
    }
    const std::string& Get(const std::string& key, const std::string& content) {
        auto found = paths.find(key);
        if (found == paths.end()) {
            std::string path;
            if (MakeFolder()) {
                path = folder + "/" + key + ".glsl";
                if (!Write(path, content)) {
                    std::remove(path.c_str());
                    path.clear();  // the load fails and says so
                }
            }
            found = paths.emplace(key, path).first;
        }
        return found->second;
    }

private:
    bool MakeFolder() {
        if (folder.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string name = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                               "/kelmira_shader_bench_XXXXXX";
            if (mkdtemp(&name[0]) != nullptr) {
                folder = name;
            }
        }
        return !folder.empty();
    }
    // A new file only, written whole or not at all.
    static bool Write(const std::string& path, const std::string& content) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t n = write(fd, content.data() + done, content.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return close(fd) == 0 && done == content.size();
    }

    std::string folder;  // empty until made
    std::map<std::string, std::string> paths;
};

Files files;

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times load() into an empty registry; also gives the page faults per item.
template <typename Load>
void LoadIntoEmptyRegistry(benchmark::State& state, long items, Load load) {
    const bool freshMemory = state.range(1) != 0;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        state.PauseTiming();
        GlShaderMgr::ClearShdrInfo();
        if (freshMemory) {
            malloc_trim(0);
        }
        state.ResumeTiming();
        if (!load()) {
            state.SkipWithError("load failed");
            break;
        }
    }
    const double faults = static_cast<double>(MinorFaults() - faultsBefore);
    state.counters["faults_per_item"] = faults / static_cast<double>(state.iterations() * items);
}

void BM_LoadSmallBlocks(benchmark::State& state) {
    const long blocks = state.range(0);
    const std::string& path = files.Get("small_" + std::to_string(blocks), SmallBlocksText(blocks));
    LoadIntoEmptyRegistry(state, blocks, [&] { return GlShaderMgr::LoadShaderSource(path.c_str()); });
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_LoadSmallBlocks)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"blocks", "fresh"})
    ->Unit(benchmark::kMillisecond);

void BM_ParseSmallBlocksText(benchmark::State& state) {
    const long blocks = state.range(0);
    const std::string text = SmallBlocksText(blocks);
    LoadIntoEmptyRegistry(state, blocks, [&] { return GlShaderMgr::LoadShaderText(text, "bench.glsl"); });
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_ParseSmallBlocksText)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"blocks", "fresh"})
    ->Unit(benchmark::kMillisecond);

// Items are 4 KiB pages of text here.
void BM_LoadBigBlock(benchmark::State& state) {
    const long bytes = state.range(0);
    const std::string& path = files.Get("big_" + std::to_string(bytes), BigBlockText(bytes));
    LoadIntoEmptyRegistry(state, bytes / 4096, [&] { return GlShaderMgr::LoadShaderSource(path.c_str()); });
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LoadBigBlock)
    ->ArgsProduct({{1 << 20, 16 << 20}, {0, 1}})
    ->ArgNames({"bytes", "fresh"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Everything from the heap, and nothing given back unless asked for.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
