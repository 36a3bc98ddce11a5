#pragma once

#include "engine/core/base/VLTypes.h"
#include <GLES2/gl2.h>

#include <cstddef>
#include <span>

class VLGLProgram;

// Paints flat colour bands, such as the water's stripes and the sky's gradient, into the render target that
// is current: vertices with a colour each, through a position-and-colour program, replacing what is there.
class ColorBandPainter {
public:
    // Draws the vertices `perDraw` at a time in `mode` (all at once when perDraw is 0); nothing without a
    // program or vertices, or when the colours do not match the vertices.
    static void paint(VLGLProgram* program, std::span<const vlVertex2F> vertices,
                      std::span<const vlColor4F> colors, GLenum mode, std::size_t perDraw);
};
