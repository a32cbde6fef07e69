#include "ShaderPrograms.h"

#include "AppState.h"
#include "GlErrors.h"
#include "GlShaderMgr.h"
#include "ShaderReload.h"

#include <string>
#include <vector>

const NormalsProgramBlocks desktopNormalsBlocks = {
    {"vertexShader_PosColorNormalInfo", "geomShaderNormals", "fragmentShader_simple"}, nullptr};

namespace {

// The normals program's blocks in use.
NormalsProgramBlocks normalsBlocks = desktopNormalsBlocks;

GLuint CompileBlock(const char* name) {
    const char* const names[1] = {name};
    return GlShaderMgr::CompileShader(1, names);
}

GLuint LinkPlain() {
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
        compiled = compiled && shaders[count] != 0;
        ++count;
    }
    if (!compiled) {
        return 0;
    }
    return GlShaderMgr::LinkShaderProgram(count, shaders);
}

}  // namespace

void UseNormalsProgramBlocks(const NormalsProgramBlocks& blocks) { normalsBlocks = blocks; }

ShaderPrograms CompileAndLinkPrograms() {
    const GLuint plain = LinkPlain();
    const GLuint normals = LinkNormals();
    return {plain, normals};
}

void InstallPrograms(const ShaderPrograms& programs) {
    programPlain = programs.plain;
    programNormals = programs.normals;
    projMatLocPlain = glGetUniformLocation(programPlain, "projectionMatrix");
    modelviewMatLocPlain = glGetUniformLocation(programPlain, "modelviewMatrix");
    projMatLocNormals = glGetUniformLocation(programNormals, "projectionMatrix");
    modelviewMatLocNormals = glGetUniformLocation(programNormals, "modelviewMatrix");
    drawEdgesLoc = glGetUniformLocation(programNormals, "drawEdges");
    cullBackFacesLoc = glGetUniformLocation(programNormals, "cullBackFaces");

    // The geometry shader culls by itself; it starts in step with GL's culling.
    if (programNormals != 0) {
        glUseProgram(programNormals);
        glUniform1i(cullBackFacesLoc, cullBackFacesOn ? 1 : 0);
        glUseProgram(0);
    }
}

void BuildShaderPrograms() {
    // The manager's messages are kept for the status as well as printed.
    std::vector<std::string> managerLines;
    GlShaderMgr::SetMessageLog(&managerLines);
    GlShaderMgr::LoadShaderSource("Kelmira.glsl");  // a failure leaves the programs 0
    const ShaderPrograms built = CompileAndLinkPrograms();
    GlShaderMgr::SetMessageLog(nullptr);
    InstallPrograms(built);
    ReportGlErrors();
    NoteStartUpBuild(managerLines);
}
