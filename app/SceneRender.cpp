#include "SceneRender.h"

#include "GlErrors.h"

#include <GL/glew.h>

void RenderFrame() {
    static const GLfloat transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const GLfloat farDepth = 1.0f;
    glClearBufferfv(GL_COLOR, 0, transparentBlack);
    glClearBufferfv(GL_DEPTH, 0, &farDepth);
}
