/*
 * RenderFrame clears the buffers and starts one or two passes; each start selects a program and
 * resets passState, after which DrawScene walks the part table for the ground and then for the
 * figure. DrawPart skips parts not meant for the current pass. A pass must be started before
 * anything is drawn, since UploadModelview writes to the location it set.
 */
#include "SceneRender.h"

#include "AppState.h"
#include "Camera.h"
#include "GlErrors.h"
#include "SceneParts.h"

#include <cmath>

GLint modelviewMatLocCurrent = 0;

namespace {

// What the pass being drawn has set so far.
struct PassState {
    FrameProgress progress{-1, plainPass, 0, -1, nullptr};
    bool colorSet = false;  // a part of this pass has set the constant colour
    Color color{};          // the colour it set last
} passState;

void UploadModelview(const MatR4& m) {
    glUniformMatrix4fv(modelviewMatLocCurrent, 1, GL_FALSE, m.ToFloatColumns(matUploadBuf));
}

void BeginPass(GLuint program, GLint modelviewLoc, ScenePass pass, int drawEdges) {
    glUseProgram(program);
    modelviewMatLocCurrent = modelviewLoc;
    // The right side is built before the assignment, so the old passIndex can still be read: from
    // the frame's -1 the first pass gets 0, the second 1. The cleared colorSet makes the pass's
    // first drawn part send its colour.
    passState = PassState{{passState.progress.passIndex + 1, pass, program, drawEdges, nullptr}, false, {}};
}

void UsePlainPass() { BeginPass(programPlain, modelviewMatLocPlain, plainPass, -1); }

void UseNormalsPass(int drawEdges) {
    BeginPass(programNormals, modelviewMatLocNormals, normalsPass, drawEdges);
    glUniform1i(drawEdgesLoc, drawEdges);
}

void AdvanceAnimation() {
    if (!animRunning) {
        return;
    }
    animPhase = animStep + animPhase;
    if (animPhase >= 1.0) {
        // Drops whole turns and keeps the fraction, however large the step: 0.75 + 0.5 gives 1.25,
        // then 0.25.
        animPhase = animPhase - std::floor(animPhase);
    }
    if (animSingleStep) {
        animRunning = false;  // the single step is taken
    }
}

void DrawPart(const ScenePart& part) {
    if ((part.passes & passState.progress.pass) == 0) {
        return;
    }
    passState.progress.part = &part;
    const SceneMesh& mesh = *part.mesh;
    if (mesh.bind != nullptr) {
        mesh.bind();
    }
    // The constant attribute stays set between draws, so successive parts of equal colour share
    // one call.
    if (!passState.colorSet || part.color != passState.color) {
        glVertexAttrib3f(colorAttribLoc, part.color.r, part.color.g, part.color.b);
        passState.colorSet = true;
        passState.color = part.color;
    }
    UploadModelview(PartModelview(part));
    *mesh.drawsThisFrame += mesh.draw();
    passState.progress.part = nullptr;
}

void DrawGroup(SceneGroup group) {
    for (const ScenePart& part : SceneParts()) {
        if (part.group == group) {
            DrawPart(part);
        }
    }
}

}  // namespace

const FrameProgress& CurrentFrameProgress() { return passState.progress; }

void RenderFrame() {
    BeginFrameErrorReports();
    passState.progress.passIndex = -1;
    // DrawPart adds to these counters, so in mode 2 they cover both passes.
    for (const SceneMesh* mesh : SceneMeshes()) {
        *mesh->drawsThisFrame = 0;
    }
    static const GLfloat transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const GLfloat farDepth = 1.0f;
    // These calls carry their own clear values; the glClearColor and glClearDepth settings play no
    // part.
    glClearBufferfv(GL_COLOR, 0, transparentBlack);
    glClearBufferfv(GL_DEPTH, 0, &farDepth);

    switch (normalMode) {
    case 1:
        UseNormalsPass(1);
        DrawScene();
        break;
    case 2:
        UseNormalsPass(0);
        DrawScene();
        UsePlainPass();
        DrawScene();
        break;
    default:  // mode 0; the keys produce no other value
        UsePlainPass();
        DrawScene();
        break;
    }
    ReportGlErrors();
    EndFrameErrorReports();
}

void DrawScene() {
    DrawGroup(SceneGroup::Ground);
    ReportGlErrors();
    DrawFigure();
}

void DrawFigure() {
    AdvanceAnimation();
    DrawGroup(SceneGroup::Figure);
}
