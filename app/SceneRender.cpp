/*
 * Draws a frame as one or two passes over the scene's part table. For each pass UsePass selects
 * the program and resets passState, then DrawScene sends the ground's parts and the figure's
 * through DrawPart. DrawPart leaves out parts not meant for the pass and uploads colour and matrix
 * for the rest, using the location that UsePass stored.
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
    ScenePass pass = plainPass;
    bool colorSet = false;  // a part of this pass has set the constant colour
    Color color{};          // the colour it set last
} passState;

void UploadModelview(const MatR4& m) {
    glUniformMatrix4fv(modelviewMatLocCurrent, 1, GL_FALSE, m.ToFloatColumns(matUploadBuf));
}

void UsePass(GLuint program, GLint modelviewLoc, ScenePass pass) {
    glUseProgram(program);
    modelviewMatLocCurrent = modelviewLoc;
    // A new pass counts no colour as set, so its first drawn part sets one whatever the pass
    // before left in GL.
    passState = PassState{pass, false, {}};
}

void AdvanceAnimation() {
    if (!animRunning) {
        return;
    }
    animPhase = animStep + animPhase;
    // Brings the phase back into [0, 1) for steps above 1 too: 0.75 + 2.5 = 3.25 becomes 0.25.
    if (animPhase >= 1.0) {
        animPhase = animPhase - std::floor(animPhase);
    }
    if (animSingleStep) {
        animRunning = false;  // the single step is taken
    }
}

void DrawPart(const ScenePart& part) {
    // Both sides are bit masks, so one part can belong to several passes.
    if ((part.passes & passState.pass) == 0) {
        return;
    }
    const SceneMesh& mesh = *part.mesh;
    if (mesh.bind != nullptr) {
        mesh.bind();
    }
    // The constant attribute keeps its value between draws, so neighbouring parts of equal colour
    // need one call.
    if (!passState.colorSet || part.color != passState.color) {
        glVertexAttrib3f(colorAttribLoc, part.color.r, part.color.g, part.color.b);
        passState.colorSet = true;
        passState.color = part.color;
    }
    UploadModelview(PartModelview(part));
    *mesh.drawsThisFrame += mesh.draw();
}

void DrawGroup(SceneGroup group) {
    for (const ScenePart& part : SceneParts()) {
        if (part.group == group) {
            DrawPart(part);
        }
    }
}

}  // namespace

void RenderFrame() {
    BeginFrameErrorReports();
    // Zeroed once per frame, before the first pass, because DrawPart adds to these counters in
    // each pass.
    for (const SceneMesh* mesh : SceneMeshes()) {
        *mesh->drawsThisFrame = 0;
    }
    static const GLfloat transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const GLfloat farDepth = 1.0f;
    // These calls take their clear values directly, so the ones set by glClearColor and
    // glClearDepth play no part.
    glClearBufferfv(GL_COLOR, 0, transparentBlack);
    glClearBufferfv(GL_DEPTH, 0, &farDepth);

    switch (normalMode) {
    case 1:
        UsePass(programNormals, modelviewMatLocNormals, normalsPass);
        // Must follow UsePass, since the uniform goes to the program in use.
        glUniform1i(drawEdgesLoc, 1);
        DrawScene();
        break;
    case 2:
        UsePass(programNormals, modelviewMatLocNormals, normalsPass);
        glUniform1i(drawEdgesLoc, 0);
        DrawScene();
        UsePass(programPlain, modelviewMatLocPlain, plainPass);
        DrawScene();
        break;
    default:  // mode 0; the keys produce no other value
        UsePass(programPlain, modelviewMatLocPlain, plainPass);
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
