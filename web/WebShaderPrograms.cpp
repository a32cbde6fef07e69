// The page's two programs, in place of app/ShaderPrograms.cpp (same header,
// same calls, same uniforms). WebGL2 has no geometry shader, so the normals
// program is vertexShader_NormalLines (KelmiraWeb.glsl, or a block of that
// name in Kelmira.glsl) with fragmentShader_simple, drawn as lines
// by the GL shims (WebGl.h). The plain program is the desktop's.
#include "ShaderPrograms.h"

#include "AppState.h"
#include "GlErrors.h"
#include "GlShaderMgr.h"

namespace {

constexpr const char* webShaderFileName = "KelmiraWeb.glsl";
constexpr const char* normalLinesBlock = "vertexShader_NormalLines";

GLuint CompileBlock(const char* name) {
    const char* const names[1] = {name};
    return GlShaderMgr::CompileShader(1, names);
}

// After Kelmira.glsl, whose blocks come first: a reload empties the registry.
void LoadWebBlocks() {
    if (GlShaderMgr::FindShdrInfo(normalLinesBlock) == GlShaderMgr::NumShdrInfo()) {
        GlShaderMgr::LoadShaderSource(webShaderFileName);
    }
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
    LoadWebBlocks();
    const GLuint shaders[2] = {
        CompileBlock(normalLinesBlock),
        CompileBlock("fragmentShader_simple"),
    };
    if (shaders[0] == 0 || shaders[1] == 0) {
        return 0;
    }
    return GlShaderMgr::LinkShaderProgram(2, shaders);
}

}  // namespace

ShaderPrograms CompileAndLinkPrograms() {
    const GLuint plain = LinkPlain();
    const GLuint normals = LinkNormals();
    return {plain, normals};
}

// As the desktop's.
void InstallPrograms(const ShaderPrograms& programs) {
    programPlain = programs.plain;
    programNormals = programs.normals;
    projMatLocPlain = glGetUniformLocation(programPlain, "projectionMatrix");
    modelviewMatLocPlain = glGetUniformLocation(programPlain, "modelviewMatrix");
    projMatLocNormals = glGetUniformLocation(programNormals, "projectionMatrix");
    modelviewMatLocNormals = glGetUniformLocation(programNormals, "modelviewMatrix");
    drawEdgesLoc = glGetUniformLocation(programNormals, "drawEdges");
    cullBackFacesLoc = glGetUniformLocation(programNormals, "cullBackFaces");

    // The lines cull by themselves; they start in step with GL's culling.
    if (programNormals != 0) {
        glUseProgram(programNormals);
        glUniform1i(cullBackFacesLoc, cullBackFacesOn ? 1 : 0);
        glUseProgram(0);
    }
}

void BuildShaderPrograms() {
    GlShaderMgr::LoadShaderSource("Kelmira.glsl");  // a failure leaves the programs 0
    InstallPrograms(CompileAndLinkPrograms());
    ReportGlErrors();
}
