#pragma once

#include "platform/core/Ref.h"

#include <GLES2/gl2.h>

class VLTexture2D;

// A frame buffer of its own that drawing can be switched into, so that a node's picture lands in a texture.
class VLGrabber : public Ref {
public:
    VLGrabber();
    ~VLGrabber() override;

    // Attaches the texture once; throws VLException "Frame Grabber" when the frame buffer is not complete.
    void grab(VLTexture2D* texture);
    // Switch drawing into the frame buffer (cleared to transparent black) and back.
    void beforeRender(VLTexture2D* texture);
    void afterRender(VLTexture2D* texture);

    GLuint fbo() const { return _fbo; }

private:
    GLuint _fbo = 0;
    GLint _oldFBO = 0;
    GLfloat _oldClearColor[4] = {0, 0, 0, 0};
};
