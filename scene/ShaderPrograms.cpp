/*
 * Builds the two shader programs from named blocks and hands them to the globals that drawing
 * reads. CompileAndLinkPrograms takes both links through one Requests, so the second knows what
 * the first has asked for, and the result reaches the frames only through InstallPrograms.
 * normalsBlocks steers the build, the diagnostics' list and BlocksNotRun alike, so
 * UseNormalsProgramBlocks has to come before the build it is meant for.
 */
#include "ShaderPrograms.h"

#include "AppState.h"
#include "GlShaderMgr.h"

#include <algorithm>
#include <string>
#include <vector>

const NormalsProgramBlocks desktopNormalsBlocks = {
    {"vertexShader_PosColorNormalInfo", "geomShaderNormals", "fragmentShader_simple"}, nullptr};

namespace {

// The normals program's blocks in use.
NormalsProgramBlocks normalsBlocks = desktopNormalsBlocks;

// One build's requests, so that a block is asked for as the rules say.
struct Requests {
    // Held by reference: the caller's rules last until CompileAndLinkPrograms returns, and a
    // Requests lives no longer.
    const BuildRules& rules;
    std::vector<std::string> asked;

    GLuint CompileBlock(const char* name) {
        const std::string wanted(name);
        if (std::find(rules.refused.begin(), rules.refused.end(), wanted) != rules.refused.end()) {
            return 0;
        }
        // A repeat is dropped only for a name the registry lacks or a block that failed. One that
        // compiled goes to CompileShader again, as fragmentShader_simple does for the second
        // program.
        if (rules.onceEach && std::find(asked.begin(), asked.end(), wanted) != asked.end()) {
            const std::size_t at = GlShaderMgr::FindShdrInfo(wanted);
            // FindShdrInfo answers with the count for an unknown name, which is no valid index, so
            // this test must precede GetShdrInfo.
            if (at == GlShaderMgr::NumShdrInfo()) {
                return 0;
            }
            const ShdrInfo& block = GlShaderMgr::GetShdrInfo(at);
            if (block.compiledShader == 0 && block.failedShader != 0) {
                return 0;
            }
        }
        asked.push_back(wanted);
        const char* const names[1] = {name};
        return GlShaderMgr::CompileShader(1, names);
    }

    GLuint LinkPlain() {
        // Both blocks are asked for before either result is tested, so a broken vertex block does
        // not hide errors in the fragment block.
        const GLuint shaders[2] = {
            CompileBlock("vertexShader_PosColorOnly2"),
            CompileBlock("fragmentShader_simple"),
        };
        if (shaders[0] == 0 || shaders[1] == 0) {
            return 0;
        }
        return GlShaderMgr::LinkShaderProgram(2, shaders);
    }

    GLuint LinkNormals() {
        const NormalsProgramBlocks& b = normalsBlocks;
        // Looked up at each build, since a reload empties the registry and the extra blocks go
        // with it.
        if (b.blocksFile != nullptr && GlShaderMgr::FindShdrInfo(b.blocks[0]) == GlShaderMgr::NumShdrInfo()) {
            GlShaderMgr::LoadShaderSource(b.blocksFile);  // a failure leaves the program 0
        }
        GLuint shaders[3] = {0, 0, 0};
        int count = 0;
        bool compiled = true;
        for (const char* block : b.blocks) {
            if (block == nullptr) {
                break;
            }
            shaders[count] = CompileBlock(block);
            // The request stands outside the &&, which would skip the blocks after the first
            // failure and leave their errors unreported.
            compiled = compiled && shaders[count] != 0;
            ++count;
        }
        if (!compiled) {
            return 0;
        }
        return GlShaderMgr::LinkShaderProgram(count, shaders);
    }
};

}  // namespace

void UseNormalsProgramBlocks(const NormalsProgramBlocks& blocks) { normalsBlocks = blocks; }

ShaderPrograms CompileAndLinkPrograms(const BuildRules& rules) {
    Requests requests{rules, {}};
    const GLuint plain = requests.LinkPlain();
    const GLuint normals = requests.LinkNormals();
    return {plain, normals};
}

std::vector<DiagnosticProgram> DiagnosticPrograms() {
    DiagnosticProgram plain{{"vertexShader_PosColorOnly2", "fragmentShader_simple"},
                            {"projectionMatrix", "modelviewMatrix"}};
    DiagnosticProgram normals{{}, {"projectionMatrix", "modelviewMatrix", "drawEdges", "cullBackFaces"}};
    for (const char* block : normalsBlocks.blocks) {
        if (block != nullptr) {
            normals.blocks.emplace_back(block);
        }
    }
    std::vector<DiagnosticProgram> programs{plain, normals};
    // With other blocks in use, the desktop's normals program is listed third, so its blocks are
    // still checked together.
    if (!BlocksNotRun().empty()) {
        DiagnosticProgram desktop{{}, normals.uniforms};
        for (const char* block : desktopNormalsBlocks.blocks) {
            desktop.blocks.emplace_back(block);
        }
        programs.push_back(desktop);
    }
    return programs;
}

std::vector<std::string> BlocksNotRun() {
    std::vector<std::string> notRun;
    for (const char* block : desktopNormalsBlocks.blocks) {
        bool run = false;
        for (const char* used : normalsBlocks.blocks) {
            // Compared as text, since equal names may be different pointers.
            run = run || (used != nullptr && std::string(used) == block);
        }
        if (!run) {
            notRun.emplace_back(block);
        }
    }
    return notRun;
}

const char* NormalsDrawnBy() { return BlocksNotRun().empty() ? nullptr : normalsBlocks.blocks[0]; }

void InstallPrograms(const ShaderPrograms& programs) {
    programPlain = programs.plain;
    programNormals = programs.normals;
    // Locations belong to one linked program, so each install has to ask for them again.
    projMatLocPlain = glGetUniformLocation(programPlain, "projectionMatrix");
    modelviewMatLocPlain = glGetUniformLocation(programPlain, "modelviewMatrix");
    projMatLocNormals = glGetUniformLocation(programNormals, "projectionMatrix");
    modelviewMatLocNormals = glGetUniformLocation(programNormals, "modelviewMatrix");
    drawEdgesLoc = glGetUniformLocation(programNormals, "drawEdges");
    cullBackFacesLoc = glGetUniformLocation(programNormals, "cullBackFaces");

    // The geometry shader culls by itself; it starts in step with GL's culling.
    if (programNormals != 0) {
        // glUniform1i sets the program in use, so this one is bound first; afterwards no program
        // is bound, whatever was before. A location of -1 is ignored by GL.
        glUseProgram(programNormals);
        glUniform1i(cullBackFacesLoc, cullBackFacesOn ? 1 : 0);
        glUseProgram(0);
    }
}
