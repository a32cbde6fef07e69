/*
 * Keeps one framebuffer with two renderbuffers, colour in slot 0 and depth in slot 1. Their names
 * are generated once and later calls only replace the storage, so a zero fbo marks the first call.
 */
#include "OffscreenTarget.h"

bool OffscreenTarget::Create(int w, int h, std::string& error, GLenum colourFormat) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Tested before any GL object is touched, so a refusal here leaves an earlier framebuffer and
    // its size as they were.
    if (w > maxSize || h > maxSize) {
        error = "this GL draws pictures of at most " + std::to_string(maxSize) + " pixels a side";
        return false;
    }
    const bool made = fbo != 0;
    if (!made) {
        glGenRenderbuffers(2, renderbuffers);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, colourFormat, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!made) {
        glGenFramebuffers(1, &fbo);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    // An incomplete framebuffer is torn down to zero names, so Exists() turns false and the next
    // Create generates new ones.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(2, renderbuffers);
        fbo = 0;
        renderbuffers[0] = renderbuffers[1] = 0;
        width = height = 0;
        error = "the offscreen framebuffer is not complete";
        return false;
    }
    width = w;
    height = h;
    return true;
}

void OffscreenTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo); }
