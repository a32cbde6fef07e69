#include "ShaderBuildChecks.h"

#include "GlInfoLog.h"
#include "GlShaderMgr.h"
#include "ShaderPrograms.h"
#include "ShaderSourceFile.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The text of each block this build does not run (BlocksNotRun), as last read.
std::vector<std::pair<std::string, std::string>> notRunTexts;

DiagnosticBlock BlockForDiagnostics(const ShdrInfo& info) {
    return DiagnosticBlock{info.blockName, info.shaderType, info.beginLine, info.endLine, info.sourceText};
}

std::vector<DiagnosticBlock> RegistryBlocks() {
    std::vector<DiagnosticBlock> blocks;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(i);
        if (info.beginLine != 0) {  // a block of the file, not of the program's own texts
            blocks.push_back(BlockForDiagnostics(info));
        }
    }
    return blocks;
}

// The file start-up and each reload read, in the working directory.
constexpr const char* readFileName = "Kelmira.glsl";

// The first bytes of the shader file, read again: only for a file in which
// the manager found no block.
std::string FileStart() {
    const OpenedShaderFile file = OpenShaderSourceFile(readFileName);
    if (file.stream == nullptr) {
        return {};
    }
    std::string start(fileStartChecked, '\0');
    start.resize(std::fread(start.data(), 1, start.size(), file.stream));
    std::fclose(file.stream);
    return start;
}

}  // namespace

std::vector<ShaderDiagnostic> CheckRegistryBlocks(bool strict, std::vector<std::string>& refused) {
    std::vector<ShaderDiagnostic> found;
    const std::vector<DiagnosticBlock> blocks = RegistryBlocks();
    for (const DiagnosticBlock& block : blocks) {
        bool refuse = false;
        for (ShaderDiagnostic& d : CheckBlockText(block, strict, refuse)) {
            found.push_back(std::move(d));
        }
        if (refuse) {
            refused.push_back(block.name);
        }
    }
    // A file of no block may be text saved as UTF-16 or UTF-32: then the
    // file is refused whole, as "" (no block), so its report is printed
    // where a refused block's is.
    if (blocks.empty()) {
        for (ShaderDiagnostic& d : CheckFileText(FileStart())) {
            found.push_back(std::move(d));
            refused.emplace_back();
        }
    }
    return found;
}

std::vector<ShaderDiagnostic> ExplainBuild(std::vector<ShaderDiagnostic> found, bool logsFromGl) {
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(i);
        if (info.failedShader == 0 || info.beginLine == 0) {
            continue;
        }
        const std::string log = logsFromGl ? ShaderInfoLog(info.failedShader) : info.failedLog;
        for (ShaderDiagnostic& d : DiagnoseCompilerLog(log, BlockForDiagnostics(info))) {
            found.push_back(std::move(d));
        }
    }
    // Only blocks that compiled are judged against each other; a block whose
    // own text is at fault (or left open) is judged by that alone.
    std::vector<std::string> unchecked;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(i);
        if ((info.compiledShader == 0 && info.failedShader != 0) || info.endLine == 0) {
            unchecked.push_back(info.blockName);
        }
    }
    for (const ShaderDiagnostic& d : found) {
        if (d.severity == "error") {
            unchecked.push_back(d.block);
        }
    }
    // A file no block could be read from, for a reason said (UTF-16): the
    // blocks it lacks follow from that.
    const std::vector<DiagnosticBlock> blocks = RegistryBlocks();
    if (!blocks.empty() || !AnyError(found)) {
        for (ShaderDiagnostic& d : CheckPrograms(blocks, DiagnosticPrograms(), unchecked)) {
            found.push_back(std::move(d));
        }
    }
    // Blocks in file order, each block's own order kept.
    auto order = [](const ShaderDiagnostic& d) {
        const std::size_t at = GlShaderMgr::FindShdrInfo(d.block);
        return d.block.empty() || at == GlShaderMgr::NumShdrInfo() ? ~0ull : GlShaderMgr::GetShdrInfo(at).beginLine;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&order](const ShaderDiagnostic& a, const ShaderDiagnostic& b) { return order(a) < order(b); });
    return FoldByBlock(std::move(found));
}

void NoteEditsNotRun(std::vector<ShaderDiagnostic>& diagnostics) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const std::string& name : BlocksNotRun()) {
        const std::size_t at = GlShaderMgr::FindShdrInfo(name);
        if (at == GlShaderMgr::NumShdrInfo()) {
            continue;
        }
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(at);
        for (const auto& [before, text] : notRunTexts) {
            if (before == name && text != info.sourceText) {
                ShaderDiagnostic d;
                d.severity = "note";
                d.line = info.beginLine;
                d.message = "this build draws the normals with its own block " + std::string(NormalsDrawnBy()) +
                    " instead of " + name + ": the edit is checked, not drawn";
                d.block = name;
                diagnostics.push_back(std::move(d));
            }
        }
        texts.emplace_back(name, info.sourceText);
    }
    notRunTexts = std::move(texts);
}

bool AnyError(const std::vector<ShaderDiagnostic>& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const ShaderDiagnostic& d) { return d.severity == "error"; });
}
