// Feeds arbitrary bytes to the code-block reader through a file in memory.
// The registry keeps the blocks of every input; that only costs memory.
#include "GlShaderMgr.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// The input file, removed again when the fuzzer exits.
struct InputFile {
    std::string path = "/dev/shm/kelmira_shader_fuzz_" + std::to_string(getpid()) + ".glsl";
    ~InputFile() { std::remove(path.c_str()); }
};

const std::string& InputPath() {
    static const InputFile file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    if (size > 0) {
        std::fwrite(data, 1, size, file);
    }
    std::fclose(file);
    GlShaderMgr::LoadShaderSource(InputPath().c_str());
    return 0;
}
