#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"

#include <cstdint>
#include <span>

// Point maths and the few geometric helpers shared by nodes, textures, grids and trails.

float vlPointLength(CGPoint v);
float vlPointDistance(CGPoint a, CGPoint b);
// A zero vector gives non-finite components.
CGPoint vlPointNormalize(CGPoint v);
CGPoint vlPointLerp(CGPoint a, CGPoint b, float alpha);
// The bounds may come in either order.
float vlClampf(float value, float minInclusive, float maxInclusive);
CGPoint vlPointClamp(CGPoint p, CGPoint minInclusive, CGPoint maxInclusive);
// Rotates v about the pivot by an angle in radians (counter-clockwise).
CGPoint vlPointRotateByAngle(CGPoint v, CGPoint pivot, float angle);

// Whether the lines AB and CD meet; the hit is A + s (B - A) = C + t (D - C). Coinciding lines count as a
// hit with s and t left unscaled; a degenerate line (A = B or C = D) never hits.
bool vlPointLineIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* s, float* t);
// Where the line CD crosses the line AB, as the fraction t along AB (0 at A, 1 at B).
bool vlVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                           float* t);

// Column-major 4x4 matrix of a 2-D affine transform.
void vlAffineToGLMatrix(const CGAffineTransform& t, float out[16]);

// The smallest power of two not below x; 0 stays 0.
std::uint32_t vlNextPOT(std::uint32_t x);

// Two vertices per point (the sides of a band `stroke` wide along the polyline) for the points from `offset`
// to offset + count - 1, written at 2i and 2i + 1 so that a triangle strip draws the band. Nothing is written
// when the spans are too short for offset + count points.
void vlVertexLineToPolygon(std::span<const CGPoint> points, float stroke, std::span<vlVertex2F> vertices,
                           std::size_t offset, std::size_t count);
