#include "SceneHarness.h"

#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "GlTestContext.h"
#include "SceneRender.h"
#include "SceneSetup.h"

#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool sceneReady = false;
std::string setupOutput;
GLuint fbo = 0;
GLuint colorRb = 0;
GLuint depthRb = 0;

GlSpy* activeSpy = nullptr;

void CreateFramebuffer() {
    glGenRenderbuffers(1, &colorRb);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneWidth, sceneHeight);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneWidth, sceneHeight);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
}

// The start-up sequence of the program, from the fixed GL state on.
void SetUpSceneOnce() {
    // The program reads Kelmira.glsl from its working directory.
    ASSERT_EQ(chdir(KELMIRA_ASSETS_DIR), 0) << KELMIRA_ASSETS_DIR;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_CULL_FACE);
    setupOutput = StdoutOf([] {
        SetupScene();
        FramebufferSizeCallback(nullptr, sceneWidth, sceneHeight);
    });
    CreateFramebuffer();
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    sceneReady = true;
}

void ResetState() {
    if (meshResolution != 4) {
        meshResolution = 4;
        BuildFloorMesh();
        BuildSurfaceMesh();
        SetFigureResolution();
    }
    animPhase = 0.0;
    animStep = 0.01;
    animRunning = true;
    animSingleStep = false;
    normalMode = 0;
    azimuthAngle = 0.0;
    elevationAngle = 0.25;
    UpdateViewMatrix();
    cullBackFacesOn = true;
    glEnable(GL_CULL_FACE);
    glUseProgram(programNormals);
    glUniform1i(cullBackFacesLoc, 1);
    glUseProgram(0);
    wireframeOn = true;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    FramebufferSizeCallback(nullptr, sceneWidth, sceneHeight);
    glfwSetWindowShouldClose(SceneWindow(), GLFW_FALSE);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// ---- recording wrappers ----

PFNGLUSEPROGRAMPROC realUseProgram;
PFNGLUNIFORM1IPROC realUniform1i;
PFNGLUNIFORMMATRIX4FVPROC realUniformMatrix4fv;
PFNGLVERTEXATTRIB3FPROC realVertexAttrib3f;
PFNGLBUFFERDATAPROC realBufferData;

GLuint Bound(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

void GLAPIENTRY SpyUseProgram(GLuint program) {
    activeSpy->log.programs.push_back(program);
    realUseProgram(program);
}

void GLAPIENTRY SpyUniform1i(GLint location, GLint value) {
    activeSpy->log.uniformInts.push_back({location, value});
    realUniform1i(location, value);
}

void GLAPIENTRY SpyUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    MatrixUpload u{location, {}};
    for (int k = 0; k < 16; ++k) {
        u.m[static_cast<std::size_t>(k)] = value[k];
    }
    activeSpy->log.matrices.push_back(u);
    realUniformMatrix4fv(location, count, transpose, value);
}

void GLAPIENTRY SpyVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) {
    activeSpy->log.attribs.push_back({index, x, y, z});
    realVertexAttrib3f(index, x, y, z);
}

void GLAPIENTRY SpyBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    const GLenum binding = (target == GL_ELEMENT_ARRAY_BUFFER) ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING;
    activeSpy->log.buffers.push_back({target, Bound(binding), size});
    realBufferData(target, size, data, usage);
}

}  // namespace

// glDrawElements is a GL 1.1 entry point that GLEW does not wrap: the
// definition in this binary comes before the driver's.
extern "C" void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using DrawElementsFn = void(GLAPIENTRY*)(GLenum, GLsizei, GLenum, const void*);
    static const auto realDrawElements = reinterpret_cast<DrawElementsFn>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (activeSpy != nullptr) {
        activeSpy->log.draws.push_back(
            {Bound(GL_VERTEX_ARRAY_BINDING), mode, count, type, reinterpret_cast<std::uintptr_t>(indices)});
    }
    realDrawElements(mode, count, type, indices);
}

GlSpy::GlSpy() {
    activeSpy = this;
    realUseProgram = __glewUseProgram;
    realUniform1i = __glewUniform1i;
    realUniformMatrix4fv = __glewUniformMatrix4fv;
    realVertexAttrib3f = __glewVertexAttrib3f;
    realBufferData = __glewBufferData;
    __glewUseProgram = SpyUseProgram;
    __glewUniform1i = SpyUniform1i;
    __glewUniformMatrix4fv = SpyUniformMatrix4fv;
    __glewVertexAttrib3f = SpyVertexAttrib3f;
    __glewBufferData = SpyBufferData;
}

GlSpy::~GlSpy() {
    __glewUseProgram = realUseProgram;
    __glewUniform1i = realUniform1i;
    __glewUniformMatrix4fv = realUniformMatrix4fv;
    __glewVertexAttrib3f = realVertexAttrib3f;
    __glewBufferData = realBufferData;
    activeSpy = nullptr;
}

void RequireScene() {
    RequireGlContext();
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    if (!sceneReady) {
        SetUpSceneOnce();
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
    ResetState();
    DrainGlErrors();
}

GLFWwindow* SceneWindow() { return glfwGetCurrentContext(); }

const std::string& SetupOutput() { return setupOutput; }

std::vector<unsigned char> ReadScenePixels() {
    std::vector<unsigned char> bottomUp(static_cast<std::size_t>(sceneWidth) * sceneHeight * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, sceneWidth, sceneHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    const std::size_t rowBytes = static_cast<std::size_t>(sceneWidth) * 3;
    for (int y = 0; y < sceneHeight; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)), rowBytes,
                    topDown.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(sceneHeight - 1 - y)));
    }
    return topDown;
}
