/*
 * Builds the two GL programs from named shader blocks and publishes them, with their uniform
 * locations, in AppState's globals. Building is kept apart from installing, so a reload can build
 * a new pair and leave the installed one alone if either handle is 0. Blocks are looked up by
 * name, so the source must be loaded before anything is compiled.
 */
#include "ShaderPrograms.h"

#include "AppState.h"
#include "GlErrors.h"
#include "GlShaderMgr.h"
#include "ShaderReload.h"

#include <string>
#include <vector>

namespace {

GLuint CompileBlock(const char* name) {
    const char* const names[1] = {name};
    return GlShaderMgr::CompileShader(1, names);
}

GLuint LinkPlain() {
    const GLuint shaders[2] = {
        CompileBlock("vertexShader_PosColorOnly2"),
        CompileBlock("fragmentShader_simple"),
    };
    // Both blocks have been compiled by now, so a failure in the first does not keep the second
    // from being tried.
    if (shaders[0] == 0 || shaders[1] == 0) {
        return 0;
    }
    return GlShaderMgr::LinkShaderProgram(2, shaders);
}

GLuint LinkNormals() {
    const GLuint shaders[3] = {
        CompileBlock("vertexShader_PosColorNormalInfo"),
        CompileBlock("geomShaderNormals"),
        CompileBlock("fragmentShader_simple"),
    };
    if (shaders[0] == 0 || shaders[1] == 0 || shaders[2] == 0) {
        return 0;
    }
    return GlShaderMgr::LinkShaderProgram(3, shaders);
}

}  // namespace

ShaderPrograms CompileAndLinkPrograms() {
    // The pair can come back half built: ReloadShaderFile deletes the good half, while start-up
    // installs it as it is.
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
        // glUniform1i writes to the program in use, and a new program does not inherit the old
        // one's uniform values.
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
    // The log points at a local vector, so it must be detached before this function returns.
    GlShaderMgr::SetMessageLog(nullptr);
    InstallPrograms(built);
    ReportGlErrors();
    NoteStartUpBuild(managerLines);
}
