#include "SceneRender.h"

#include "AppState.h"
#include "Camera.h"
#include "FigureMatrices.h"
#include "FloorSurfaceGeometry.h"
#include "FloorSurfaceMesh.h"
#include "GlErrors.h"
#include "SceneSetup.h"

#include <cmath>
#include <cstddef>

GLint modelviewMatLocCurrent = 0;

namespace {

void UploadModelview(const MatR4& m) {
    glUniformMatrix4fv(modelviewMatLocCurrent, 1, GL_FALSE, m.ToFloatColumns(matUploadBuf));
}

void SetColor(float r, float g, float b) { glVertexAttrib3f(colorAttribLoc, r, g, b); }

// n strips of `length` indices each, one draw call per strip.
void DrawStrips(int n, int length) {
    const std::size_t stripBytes = static_cast<std::size_t>(length) * sizeof(GLuint);
    for (int i = 0; i < n; ++i) {
        glDrawElements(GL_TRIANGLE_STRIP, length, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(stripBytes * static_cast<std::size_t>(i)));
    }
}

void UsePass(GLuint program, GLint modelviewLoc) {
    glUseProgram(program);
    modelviewMatLocCurrent = modelviewLoc;
}

void AdvanceAnimation() {
    if (!animRunning) {
        return;
    }
    animPhase = animStep + animPhase;
    if (animPhase >= 1.0) {
        animPhase = animPhase - std::floor(animPhase);
    }
    if (animSingleStep) {
        animRunning = false;  // the single step is taken
    }
}

}  // namespace

void RenderFrame() {
    BeginFrameErrorReports();
    static const GLfloat transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const GLfloat farDepth = 1.0f;
    glClearBufferfv(GL_COLOR, 0, transparentBlack);
    glClearBufferfv(GL_DEPTH, 0, &farDepth);

    switch (normalMode) {
    case 1:
        UsePass(programNormals, modelviewMatLocNormals);
        glUniform1i(drawEdgesLoc, 1);
        DrawScene();
        break;
    case 2:
        UsePass(programNormals, modelviewMatLocNormals);
        glUniform1i(drawEdgesLoc, 0);
        DrawScene();
        UsePass(programPlain, modelviewMatLocPlain);
        DrawScene();
        break;
    default:  // mode 0; the keys produce no other value
        UsePass(programPlain, modelviewMatLocPlain);
        DrawScene();
        break;
    }
    ReportGlErrors();
    EndFrameErrorReports();
}

void DrawScene() {
    const int n = meshResolution;

    glBindVertexArray(floorVao);
    glVertexAttrib3f(normalAttribLoc, 0.0f, 1.0f, 0.0f);  // the floor has no normal array
    SetColor(1.0f, 0.4f, 0.4f);
    UploadModelview(viewMatrix);
    DrawStrips(n, FloorStripLength(n));

    glBindVertexArray(surfaceVao);
    MatR4 m = viewMatrix;
    m.PostTranslate(2.5, 0.65, 2.5);
    m.PostScale(0.4, 0.5, 0.4);
    SetColor(1.0f, 0.8f, 0.4f);
    UploadModelview(m);
    DrawStrips(n, SurfaceStripLength(n));

    ReportGlErrors();
    DrawFigure();
}

void DrawFigure() {
    AdvanceAnimation();
    const FigureMatrices figure = ComposeFigureMatrices(viewMatrix, animPhase);

    SetColor(0.4f, 0.9f, 0.4f);  // both cylinders
    UploadModelview(figure.firstCylinder);
    figureCylinder.Render();
    UploadModelview(figure.secondCylinder);
    figureCylinder.Render();

    SetColor(0.6f, 0.4f, 1.0f);
    UploadModelview(figure.sphere);
    figureSphere.Render();
}
