// Feeds arbitrary bytes to the block parser in memory, into an empty
// registry, then reads the same bytes as a stream that hands them out a few
// at a time: both must give the same result and the same records.
#include "GlShaderMgr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Snapshot {
    bool ok;
    std::vector<ShdrInfo> records;
};

Snapshot TakeSnapshot(bool ok) {
    Snapshot s{ok, {}};
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        s.records.push_back(GlShaderMgr::GetShdrInfo(i));
    }
    return s;
}

bool Same(const Snapshot& a, const Snapshot& b) {
    if (a.ok != b.ok || a.records.size() != b.records.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const ShdrInfo& x = a.records[i];
        const ShdrInfo& y = b.records[i];
        if (x.shaderType != y.shaderType || x.blockName != y.blockName || x.sourceText != y.sourceText ||
            x.compiledShader != y.compiledShader || x.beginLine != y.beginLine || x.endLine != y.endLine ||
            GlShaderMgr::FindShdrInfo(y.blockName) != i) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GlShaderMgr::ClearShdrInfo();
    const Snapshot fromText = TakeSnapshot(GlShaderMgr::LoadShaderText(text, "fuzz.glsl"));

    GlShaderMgr::ClearShdrInfo();
    std::string copy(text);  // fmemopen wants a writable buffer
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    if (stream == nullptr) {
        std::abort();
    }
    // Reads of 3 bytes split lines, and CR LF pairs, at every other place.
    const bool streamOk = GlShaderMgr::LoadShaderStream(stream, "fuzz.glsl", 3);
    std::fclose(stream);
    if (!Same(fromText, TakeSnapshot(streamOk))) {
        std::abort();
    }
    return 0;
}
