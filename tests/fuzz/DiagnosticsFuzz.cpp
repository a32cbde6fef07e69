// Feeds arbitrary bytes to the diagnostics module: the first half as a
// block's GLSL, the second as its compiler's log. Whatever they hold, every
// check, the folding and the formatting must end without a fault, and
// every place they give must lie on a line of the block.
#include "ShaderDiagnostics.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string source(bytes.substr(0, size / 2));
    const std::string_view log = bytes.substr(size / 2);
    const unsigned long long begin = 10;
    std::size_t lines = 1;
    for (char c : source) {
        lines += c == '\n' ? 1 : 0;
    }
    const std::vector<DiagnosticBlock> blocks{{"v", 0, begin, 0, source}, {"f", 1, begin, begin + lines + 1, source}};
    std::vector<ShaderDiagnostic> all;
    for (const DiagnosticBlock& block : blocks) {
        bool refused = false;
        for (ShaderDiagnostic& d : CheckBlockText(block, true, refused)) {
            all.push_back(std::move(d));
        }
        for (ShaderDiagnostic& d : DiagnoseCompilerLog(log, block)) {
            all.push_back(std::move(d));
        }
    }
    for (ShaderDiagnostic& d : CheckPrograms(blocks, {{{"v", "f"}, {"projectionMatrix"}}, {{"missing", "f"}, {}}})) {
        all.push_back(std::move(d));
    }
    for (const ShaderDiagnostic& d : FoldByBlock(all)) {
        if (!d.block.empty() && d.line != 0 && (d.line <= begin || d.line > begin + lines + 1)) {
            std::abort();  // a place off the block
        }
        if (FormatDiagnostic(d, "fuzz.glsl").size() > 4) {
            std::abort();
        }
    }
    return 0;
}
