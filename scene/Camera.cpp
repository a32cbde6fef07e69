/*
 * Keeps the camera's two matrices: a resize remakes and uploads the projection, while the view is
 * only recomputed, reaching shaders within each part's modelview.
 */
#include "Camera.h"

#include "AppState.h"
#include "GlEntryPoints.h"
#include "GlErrors.h"

MatR4 projMatrix;
MatR4 viewMatrix;

namespace {

// A program that was not built (0, or not a program name) gets no projection.
void UploadProjection(GLuint program, GLint location) {
    if (glIsProgram(program)) {
        // glUniformMatrix4fv writes to the current program, so this comes first; the program stays
        // current afterwards.
        glUseProgram(program);
        glUniformMatrix4fv(location, 1, GL_FALSE, projMatrix.ToFloatColumns(matUploadBuf));
    }
}

}  // namespace

void SetViewportAndProjection(int width, int height) {
    glViewport(0, 0, width, height);
    // Must precede the upload, which reads projMatrix; 1600 by 600 gives half extents 16 by 6.
    SetProjection(projMatrix, width, height);
    UploadProjectionToPrograms();
    ReportGlErrors();
}

void UploadProjectionToPrograms() {
    UploadProjection(programPlain, projMatLocPlain);
    UploadProjection(programNormals, projMatLocNormals);
}

void UpdateViewMatrix() { SetViewFromAngles(viewMatrix, azimuthAngle, elevationAngle); }
