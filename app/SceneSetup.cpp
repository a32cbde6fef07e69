#include "SceneSetup.h"

#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "GlErrors.h"
#include "GlShaderMgr.h"

#include <GL/glew.h>

GlGeomSphere figureSphere(6, 6);
GlGeomCylinder figureCylinder(1, 1, 1);

namespace {

GLuint CompileBlock(const char* name) {
    const char* const names[1] = {name};
    return GlShaderMgr::CompileShader(1, names);
}

// Every compile request is made, so each broken block reports itself; a
// program is linked only when all of its shaders compiled.
GLuint BuildProgramPlain() {
    const GLuint shaders[2] = {
        CompileBlock("vertexShader_PosColorOnly2"),
        CompileBlock("fragmentShader_simple"),
    };
    if (shaders[0] == 0 || shaders[1] == 0) {
        return 0;
    }
    return GlShaderMgr::LinkShaderProgram(2, shaders);
}

GLuint BuildProgramNormals() {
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

void SetFigureResolution() {
    figureSphere.SetResolution(meshResolution, meshResolution);
    figureCylinder.SetResolution(meshResolution, meshResolution, meshResolution);
}

void SetupScene() {
    InitializeFloorAndSurfaceBuffers();
    BuildFloorMesh();
    BuildSurfaceMesh();
    ReportGlErrors();

    SetFigureResolution();
    figureSphere.InitializeAttribLocations(posAttribLoc, normalAttribLoc, -1);
    figureCylinder.InitializeAttribLocations(posAttribLoc, normalAttribLoc, -1);
    ReportGlErrors();

    UpdateViewMatrix();
    ReportGlErrors();

    GlShaderMgr::LoadShaderSource("Kelmira.glsl");  // a failure leaves the programs 0
    programPlain = BuildProgramPlain();
    programNormals = BuildProgramNormals();

    projMatLocPlain = glGetUniformLocation(programPlain, "projectionMatrix");
    modelviewMatLocPlain = glGetUniformLocation(programPlain, "modelviewMatrix");
    projMatLocNormals = glGetUniformLocation(programNormals, "projectionMatrix");
    modelviewMatLocNormals = glGetUniformLocation(programNormals, "modelviewMatrix");
    drawEdgesLoc = glGetUniformLocation(programNormals, "drawEdges");
    cullBackFacesLoc = glGetUniformLocation(programNormals, "cullBackFaces");

    // The geometry shader's culling starts in step with GL's (culling is on).
    if (programNormals != 0) {
        glUseProgram(programNormals);
        glUniform1i(cullBackFacesLoc, cullBackFacesOn ? 1 : 0);
        glUseProgram(0);
    }
    ReportGlErrors();
}

void ReleaseScene() {
    figureSphere.ReleaseGlObjects();
    figureCylinder.ReleaseGlObjects();
}
