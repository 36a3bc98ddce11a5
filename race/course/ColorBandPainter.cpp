/*
 * Draws coloured vertices straight from the caller's arrays in runs of equal length, with blending
 * switched to plain replacement for the duration and put back afterwards.
 */
#include "race/course/ColorBandPainter.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/scene/VLDirector.h"

void ColorBandPainter::paint(VLGLProgram* program, std::span<const vlVertex2F> vertices,
                             std::span<const vlColor4F> colors, GLenum mode, std::size_t perDraw) {
    if (!program || vertices.empty() || colors.size() != vertices.size())
        return;
    if (perDraw == 0)
        perDraw = vertices.size();
    program->use();
    program->setUniformsForBuiltins();
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_Color);
    // The bands are the picture's ground: nothing under them shows through.
    vlGLBlendFunc(GL_ONE, GL_ZERO);
    // With no buffer bound, GL reads the two pointers below as plain memory, so the spans must
    // outlive the draws.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices.data());
    glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colors.data());
    unsigned draws = 0;
    // Vertices that do not fill a whole run are dropped: 10 vertices at 4 a draw make two draws
    // and leave two out.
    for (std::size_t first = 0; first + perDraw <= vertices.size(); first += perDraw, ++draws)
        glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(perDraw));
    VLDirector::addDrawCalls(draws);
    vlGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
