/*
 * Turns a file line into a place in GlShaderMgr's registry, and a probe's outcome into a message
 * or a filled ProbeResult. FindProbeLine gets the block from FindProbeBlock and the statement from
 * FindProbeSite; SetProbeSite then copies both into the result. That includes the type by which
 * SetCornerValues decodes its bits, so the type has to be set before the values.
 */
#include "ProbeSites.h"

#include "GlShaderMgr.h"
#include "SceneCoverage.h"

#include <algorithm>

std::string ProbeLineName(unsigned line) { return "line " + std::to_string(line); }

// Blocks are tried in registry order, and the first that holds the line or has it as a marker line
// decides. index is set on true and error on false; the other keeps its old value.
bool FindProbeBlock(unsigned line, std::size_t& index, std::string& error) {
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& b = GlShaderMgr::GetShdrInfo(i);
        if (b.beginLine == 0) {
            continue;
        }
        const unsigned long long bodyLines =
            static_cast<unsigned long long>(std::count(b.sourceText.begin(), b.sourceText.end(), '\n'));
        const unsigned long long end = b.endLine != 0 ? b.endLine : b.beginLine + bodyLines + 1;
        if (line == b.beginLine || line == end) {
            error = ProbeLineName(line) + " is the " + (line == b.beginLine ? "#beginglsl" : "#endglsl") +
                " line of block " + b.blockName + ": probe a line inside the block";
            return false;
        }
        if (line > b.beginLine && line < end) {
            index = i;
            return true;
        }
    }
    error = ProbeLineName(line) + " is outside the shader blocks: text there is commentary, never compiled";
    return false;
}

bool FindProbeLine(unsigned line, std::size_t& index, ProbeSite& site, std::string& error) {
    if (!FindProbeBlock(line, index, error)) {
        return false;
    }
    const ShdrInfo& block = GlShaderMgr::GetShdrInfo(index);
    const unsigned begin = static_cast<unsigned>(block.beginLine);
    site = FindProbeSite(block.sourceText, line - begin, begin);
    error = site.error;
    return error.empty();
}

void SetProbeSite(ProbeResult& r, std::size_t index, const ProbeSite& site) {
    const ShdrInfo& block = GlShaderMgr::GetShdrInfo(index);
    r.block = block.blockName;
    // The cast keeps the number, so ProbeStage must number the stages as shaderType does.
    r.stage = static_cast<ProbeStage>(block.shaderType);
    r.variable = site.variable;
    r.type = site.type;
}

std::string UnusedBlockError(unsigned line, const std::string& block, int draw, const std::string& program) {
    return ProbeLineName(line) + " is in block " + block + ", which the picked draw (draw " + std::to_string(draw) +
        ", the " + program + " program) does not use";
}

std::string UncompiledBlockError(const std::string& block) {
    return "block " + block + ", which the picked draw uses, has not compiled";
}

std::string NotRunError(unsigned line, const std::string& where) {
    return ProbeLineName(line) + " did not run for " + where + " (a branch not taken)";
}

void SetCornerValues(ProbeResult& r, const std::uint32_t bits[3][16], const double windowWeights[3],
                     const double clipW[3]) {
    for (int i = 0; i < 3; ++i) {
        r.corners[i] = ProbeValueOfBits(r.type, bits[i]);
    }
    r.hasCorners = true;
    // Interpolates the corners decoded just above, so the loop has to come first.
    r.value = InterpolateCorners(r.type, r.corners, windowWeights, clipW);
    r.hasValue = true;
}

unsigned ModeGlPositionLine(int normalMode) {
    const char* name = CoverageVertexBlock(normalMode);
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& b = GlShaderMgr::GetShdrInfo(i);
        if (b.beginLine != 0 && b.blockName == name) {  // Kelmira.glsl's, read first
            return GlPositionLine(b.sourceText, static_cast<unsigned>(b.beginLine));
        }
    }
    return 0;
}
