/*
 * Outlines a rectangle as a closed polygon through its four corners, changing the shared GL blend
 * function and line width around the draw.
 */
#include "ui/widgets/DrawCustom.h"

#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/render/VLGLStateCache.h"

#include <GLES2/gl2.h>

namespace {

constexpr GLfloat kLineWidth = 2;

} // namespace

void DrawCustom::drawRectangle(CGRect rect, vlColor4B) {
    vlGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat oldWidth = 1;
    // Read back from GL, so that the caller's width, whatever it was, can return after the draw.
    glGetFloatv(GL_LINE_WIDTH, &oldWidth);
    glLineWidth(kLineWidth);
    const float x = rect.origin.x, y = rect.origin.y;
    const float right = x + rect.size.width, top = y + rect.size.height;
    const CGPoint corners[4] = {{x, y}, {right, y}, {right, top}, {x, top}};
    vlDrawPoly(corners, 4, true);
    glLineWidth(oldWidth);
    vlGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
