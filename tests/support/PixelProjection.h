#pragma once

#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLMatrix.h"
#include "engine/core/render/VLMatrixStack.h"

#include <GLES2/gl2.h>

// One point is one pixel: the viewport (widened as the engine widens it) covers the whole square window under
// an orthographic projection and the model view is the identity, so that drawing tests and benchmarks can
// expect exact pixels.
inline void usePixelProjection(int windowSize) {
    vlGLViewport(0, 0, windowSize, windowSize);
    vmGLMatrixMode(VM_GL_PROJECTION);
    vmGLLoadIdentity();
    vmMat4 ortho;
    const auto size = static_cast<float>(windowSize);
    vmMat4OrthographicProjection(&ortho, 0, size, 0, size, -1024, 1024);
    vmGLMultMatrix(&ortho);
    vmGLMatrixMode(VM_GL_MODELVIEW);
    vmGLLoadIdentity();
}
