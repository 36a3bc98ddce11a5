#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"

#include <GLES2/gl2.h>

// Immediate outline drawing in one flat colour with the current matrices, for debug overlays and simple
// shapes. Each call is one GL draw (a rectangle outline is four) and counts in the frame's draw calls.
// Main thread only; shapes are built in a buffer that is reused, so drawing allocates nothing once warm.

// Takes the flat-colour program from the shader cache; done by the first draw, again after `vlDrawFree`.
void vlDrawInit();
void vlDrawFree();

// Colour of the following draws, bytes mapped to 0..1.
void vlDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void vlDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
// Size in points of `vlDrawPoint` and `vlDrawPoints`.
void vlPointSize(GLfloat pointSize);

void vlDrawPoint(CGPoint point);
void vlDrawPoints(const CGPoint* points, unsigned count);
void vlDrawLine(CGPoint origin, CGPoint destination);
// The outline of the axis-aligned rectangle with these opposite corners: four lines.
void vlDrawRect(CGPoint origin, CGPoint destination);
void vlDrawSolidRect(CGPoint origin, CGPoint destination, vlColor4F color);
// The outline through the points; closed draws a loop back to the first point.
void vlDrawPoly(const CGPoint* points, unsigned count, bool closePolygon);
// A filled convex polygon.
void vlDrawSolidPoly(const CGPoint* points, unsigned count, vlColor4F color);
// A circle outline of `segments` sides, with a line from the centre to the rim at `angle` (radians) when
// asked, so that a turning circle can be seen to turn.
void vlDrawCircle(CGPoint center, float radius, float angle, unsigned segments, bool drawLineToCenter);
void vlDrawQuadBezier(CGPoint origin, CGPoint control, CGPoint destination, unsigned segments);
void vlDrawCubicBezier(CGPoint origin, CGPoint control1, CGPoint control2, CGPoint destination,
                       unsigned segments);

// The colour the next draw uses.
vlColor4F vlDrawCurrentColor();
