/*
 * Draws lines, points, polygons and curves straight from client memory with one uniform-coloured
 * shader program. Shape functions work out their vertices, in the shared scratch buffer for
 * circles and curves, and hand them to `drawArrays`; points take their own path because they need
 * a size uniform. Both paths go through `prepare`, which loads the program on demand and sets it
 * up for the draw. Colour and point size live in one static state and stay until they are changed.
 */
#include "engine/core/render/VLDrawingPrimitives.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/RefPtr.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Points go to GL as they are, two floats each.
static_assert(sizeof(CGPoint) == 2 * sizeof(GLfloat));

namespace {

// State shared by all the draw functions; -1 marks a uniform location that is not known.
struct Primitives {
    vlColor4F color{1, 1, 1, 1};
    GLfloat pointSize = 1;
    RefPtr<VLGLProgram> program;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    bool initialized = false;
    std::vector<CGPoint> scratch;
};

Primitives& primitives() {
    static Primitives state;
    return state;
}

// Enough room for the usual circles and curves, so that they never allocate in a frame.
constexpr std::size_t scratchReserve = 512;

// The buffer grows but never shrinks: a request for 100 points makes 512, one for 600 makes 600.
// The pointer holds only until the next call, which may move the storage or overwrite it.
CGPoint* scratch(std::size_t count) {
    std::vector<CGPoint>& buffer = primitives().scratch;
    if (buffer.size() < count)
        buffer.resize(std::max(count, scratchReserve));
    return buffer.data();
}

// Sets up the program for one draw; false when there is no program to draw with.
bool prepare(const vlColor4F& color) {
    vlDrawInit();
    Primitives& state = primitives();
    if (!state.program)
        return false;
    // The program has to be in use before the uniforms are set, since GL writes uniforms to the
    // current program.
    state.program->use();
    state.program->setUniformsForBuiltins();
    // Reads four floats starting at `r`, so the colour's components must lie next to each other in
    // r, g, b, a order.
    state.program->setUniformLocationWith4fv(state.colorLocation, &color.r, 1);
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position);
    // A vertex buffer left bound by other drawing would turn the client pointer into an offset.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// GL reads client-side vertices during glDrawArrays itself, so `points` need only live until this
// returns; stack arrays and the scratch buffer are both fine.
void drawArrays(GLenum mode, const CGPoint* points, unsigned count, const vlColor4F& color) {
    if (count == 0 || !points || !prepare(color))
        return;
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    VLDirector::addDrawCalls(1);
}

} // namespace

void vlDrawInit() {
    Primitives& state = primitives();
    if (state.initialized)
        return;
    state.program = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_Position_uColor);
    if (state.program) {
        state.colorLocation = state.program->uniformLocationForName("u_color");
        state.pointSizeLocation = state.program->uniformLocationForName("u_pointSize");
    }
    state.scratch.reserve(scratchReserve);
    // Set even when the cache gave no program, so the lookup is not repeated on each draw until
    // `vlDrawFree`.
    state.initialized = true;
}

// Lets go of the program only: the colour, the point size and the scratch buffer survive and serve
// the next draw.
void vlDrawFree() {
    Primitives& state = primitives();
    state.program.reset();
    state.colorLocation = state.pointSizeLocation = -1;
    state.initialized = false;
}

void vlDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    primitives().color = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

void vlDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    primitives().color = {r, g, b, a};
}

vlColor4F vlDrawCurrentColor() {
    return primitives().color;
}

void vlPointSize(GLfloat pointSize) {
    primitives().pointSize = pointSize;
}

void vlDrawPoints(const CGPoint* points, unsigned count) {
    if (count == 0 || !prepare(primitives().color))
        return;
    Primitives& state = primitives();
    // GL wants pixels: a size of 4 points at a scale factor of 2 is sent as 8. This must follow
    // `prepare`, which puts the program in use.
    state.program->setUniformLocationWithF1(state.pointSizeLocation,
                                            state.pointSize * vlContentScaleFactor());
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    VLDirector::addDrawCalls(1);
}

void vlDrawPoint(CGPoint point) {
    vlDrawPoints(&point, 1);
}

void vlDrawLine(CGPoint origin, CGPoint destination) {
    const CGPoint vertices[2] = {origin, destination};
    drawArrays(GL_LINES, vertices, 2, primitives().color);
}

void vlDrawRect(CGPoint origin, CGPoint destination) {
    vlDrawLine({origin.x, origin.y}, {destination.x, origin.y});
    vlDrawLine({destination.x, origin.y}, {destination.x, destination.y});
    vlDrawLine({destination.x, destination.y}, {origin.x, destination.y});
    vlDrawLine({origin.x, destination.y}, {origin.x, origin.y});
}

void vlDrawSolidRect(CGPoint origin, CGPoint destination, vlColor4F color) {
    // The corners run round the edge, as a triangle fan needs; a zigzag order would make the two
    // triangles overlap and leave a gap.
    const CGPoint vertices[4] = {origin, {destination.x, origin.y}, destination, {origin.x, destination.y}};
    vlDrawSolidPoly(vertices, 4, color);
}

void vlDrawPoly(const CGPoint* points, unsigned count, bool closePolygon) {
    drawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, points, count, primitives().color);
}

// The colour is passed along for this draw alone, so the current colour stays as it was.
void vlDrawSolidPoly(const CGPoint* points, unsigned count, vlColor4F color) {
    drawArrays(GL_TRIANGLE_FAN, points, count, color);
}

void vlDrawCircle(CGPoint center, float radius, float angle, unsigned segments, bool drawLineToCenter) {
    if (segments == 0)
        return;
    // Room for segments + 1 rim points and the optional centre: 4 segments need at most 6.
    CGPoint* vertices = scratch(segments + 2);
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
    // The bound is inclusive so that the last point repeats the first and the strip closes. With 4
    // segments, radius 10, angle 0 and the centre at the origin, the points are (10,0), (0,10),
    // (-10,0), (0,-10) and (10,0) again, up to rounding.
    for (unsigned i = 0; i <= segments; ++i) {
        const float a = step * static_cast<float>(i) + angle;
        vertices[i] = {center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
    }
    unsigned count = segments + 1;
    // The strip's last rim point lies at `angle`, so adding the centre after it draws the radius
    // there.
    if (drawLineToCenter)
        vertices[count++] = center;
    drawArrays(GL_LINE_STRIP, vertices, count, primitives().color);
}

void vlDrawQuadBezier(CGPoint origin, CGPoint control, CGPoint destination, unsigned segments) {
    if (segments == 0)
        return;
    CGPoint* vertices = scratch(segments + 1);
    // t runs from 0 to 1 inclusive, so the curve starts and ends exactly on its end points. From
    // (0,0) by way of control (10,20) to (20,0), the middle point at t = 0.5 is (10,10).
    for (unsigned i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float u = 1 - t;
        vertices[i] = {u * u * origin.x + 2 * u * t * control.x + t * t * destination.x,
                       u * u * origin.y + 2 * u * t * control.y + t * t * destination.y};
    }
    drawArrays(GL_LINE_STRIP, vertices, segments + 1, primitives().color);
}

void vlDrawCubicBezier(CGPoint origin, CGPoint control1, CGPoint control2, CGPoint destination,
                       unsigned segments) {
    if (segments == 0)
        return;
    CGPoint* vertices = scratch(segments + 1);
    for (unsigned i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float u = 1 - t;
        // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        vertices[i] = {a * origin.x + b * control1.x + c * control2.x + d * destination.x,
                       a * origin.y + b * control1.y + c * control2.y + d * destination.y};
    }
    drawArrays(GL_LINE_STRIP, vertices, segments + 1, primitives().color);
}
