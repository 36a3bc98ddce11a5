/*
 * Redirects GL drawing into a texture through a private framebuffer object, then puts the previous
 * framebuffer and clear colour back. A texture must be attached with grab() before beforeRender()
 * and afterRender() bracket any drawing. Both calls share one saved binding and colour, so pairs
 * on the same object cannot be nested.
 */
#include "engine/core/render/VLGrabber.h"

#include "engine/core/base/VLException.h"
#include "engine/core/textures/VLTexture2D.h"

VLGrabber::VLGrabber() {
    glGenFramebuffers(1, &_fbo);
}

VLGrabber::~VLGrabber() {
    if (_fbo)
        glDeleteFramebuffers(1, &_fbo);
}

void VLGrabber::grab(VLTexture2D* texture) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->name() : 0,
                           0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The caller's framebuffer is bound again before the status is judged, so it is back in place
    // even when the exception is thrown.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw VLException("Frame Grabber", "Could not attach texture to framebuffer");
}

void VLGrabber::beforeRender(VLTexture2D*) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void VLGrabber::afterRender(VLTexture2D*) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}
