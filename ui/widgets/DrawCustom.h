#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"

// Drawing that the widgets share: the outline of a rectangle.
class DrawCustom {
public:
    // The closed outline of the rectangle, with a GL line width of 2 (pixels, on every screen), with alpha
    // blending, in the current draw colour (`color` is not applied). The blend function is (one, one minus
    // source alpha) afterwards, the line width as before. GL ES 2 has no line smoothing, so the outline is
    // drawn without it.
    static void drawRectangle(CGRect rect, vlColor4B color);
};
