/*
 * Supplies the 2-D vector arithmetic, line intersection tests, matrix conversion and power-of-two
 * rounding behind the drawing code. The functions keep no state and report through return values
 * or caller-owned buffers. The largest one turns a polyline into triangle strip vertices: it picks
 * a sideways direction for each point from the normalised directions to its neighbours, then uses
 * the segment intersection test to keep both edges on their own sides.
 */
#include "engine/core/base/VLPointMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

float vlPointLength(CGPoint v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float vlPointDistance(CGPoint a, CGPoint b) {
    return vlPointLength(a - b);
}

CGPoint vlPointNormalize(CGPoint v) {
    return v * (1.0f / vlPointLength(v));
}

CGPoint vlPointLerp(CGPoint a, CGPoint b, float alpha) {
    return a * (1.0f - alpha) + b * alpha;
}

float vlClampf(float value, float minInclusive, float maxInclusive) {
    if (minInclusive > maxInclusive)
        std::swap(minInclusive, maxInclusive);
    if (value < minInclusive)
        return minInclusive;
    // A NaN value fails both comparisons and comes back unchanged.
    if (value >= maxInclusive)
        return maxInclusive;
    return value;
}

CGPoint vlPointClamp(CGPoint p, CGPoint minInclusive, CGPoint maxInclusive) {
    return {vlClampf(p.x, minInclusive.x, maxInclusive.x), vlClampf(p.y, minInclusive.y, maxInclusive.y)};
}

CGPoint vlPointRotateByAngle(CGPoint v, CGPoint pivot, float angle) {
    const CGPoint d = v - pivot;
    const float c = std::cos(angle), s = std::sin(angle);
    // Turning (2, 1) about (1, 1) by a quarter turn: d is (1, 0), the cosine 0 and the sine 1,
    // giving (1, 2).
    return {pivot.x + d.x * c - d.y * s, pivot.y + d.y * c + d.x * s};
}

bool vlPointLineIntersect(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* s, float* t) {
    if (A == B || C == D)
        return false;
    const CGPoint BA = B - A, DC = D - C, AC = A - C;
    // This cross product of the two directions is zero when they are parallel. For A (0, 0), B (2,
    // 0), C (1, -1), D (1, 1) it is 4 and S and T are both 2, so s = t = 0.5.
    const float denominator = DC.y * BA.x - DC.x * BA.y;
    float S = DC.x * AC.y - DC.y * AC.x;
    float T = BA.x * AC.y - BA.y * AC.x;
    // Parallel lines that stay apart return false, yet s and t still receive the undivided
    // numerators.
    if (denominator == 0) {
        if (s)
            *s = S;
        if (t)
            *t = T;
        return S == 0 || T == 0;
    }
    S /= denominator;
    T /= denominator;
    if (s)
        *s = S;
    if (t)
        *t = T;
    return true;
}

bool vlVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                           float* t) {
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy))
        return false;
    // A at the origin, AB along the positive x axis.
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;
    const float distAB = std::sqrt(Bx * Bx + By * By);
    const float theCos = Bx / distAB, theSin = By / distAB;
    // The rotated x waits in newX because the next line still needs the old Cx.
    float newX = Cx * theCos + Cy * theSin;
    Cy = Cy * theCos - Cx * theSin;
    Cx = newX;
    newX = Dx * theCos + Dy * theSin;
    Dy = Dy * theCos - Dx * theSin;
    Dx = newX;
    // After the rotation, equal heights mean CD is parallel to AB. Coinciding lines also end here
    // as no hit, and t stays unwritten.
    if (Cy == Dy)
        return false;
    // With B at (4, 0), C at (0, 1) and D at (2, -1) the hit is at x = 1, so t is 0.25.
    const float hit = Dx + (Cx - Dx) * Dy / (Dy - Cy);
    if (t)
        *t = hit / distAB;
    return true;
}

void vlAffineToGLMatrix(const CGAffineTransform& t, float out[16]) {
    std::fill(out, out + 16, 0.0f);
    out[0] = t.a;
    out[1] = t.b;
    out[4] = t.c;
    out[5] = t.d;
    out[10] = 1;
    out[12] = t.tx;
    out[13] = t.ty;
    out[15] = 1;
}

std::uint32_t vlNextPOT(std::uint32_t x) {
    // Subtracting first keeps exact powers: 64 becomes 63, then 64 again, while 65 fills up to 127
    // and gives 128. Zero wraps to all ones and back to 0.
    x = x - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return x + 1;
}

namespace {

CGPoint perpendicular(CGPoint v) {
    return {-v.y, v.x};
}

} // namespace

void vlVertexLineToPolygon(std::span<const CGPoint> points, float stroke, std::span<vlVertex2F> vertices,
                           std::size_t offset, std::size_t count) {
    const std::size_t n = offset + count;
    // Vertices are written at absolute indices, so the output must have room for the points before
    // the offset too.
    if (n < 2 || points.size() < n || vertices.size() < 2 * n)
        return;
    const float w = stroke / 2;
    for (std::size_t i = offset; i < n; ++i) {
        const CGPoint p = points[i];
        CGPoint side;
        // Only index 0 is the open start. A run with a larger offset treats its first point as a
        // joint and reads the point before it.
        if (i == 0) {
            side = perpendicular(vlPointNormalize(p - points[1]));
        } else if (i == n - 1) {
            side = perpendicular(vlPointNormalize(points[n - 2] - p));
        } else {
            // Both unit vectors point away from p. In a sharp corner (below about 70 degrees) the
            // pair lies across their bisector, in a wider one along it. Near a straight line a + b
            // almost vanishes, so the direction between the neighbours is used instead.
            const CGPoint a = vlPointNormalize(points[i + 1] - p);
            const CGPoint b = vlPointNormalize(points[i - 1] - p);
            // Rounding can push the dot product of unit vectors just past 1, where acos has no value.
            const float angle = std::acos(std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f));
            if (angle < 1.2217305f)
                side = perpendicular(vlPointNormalize((a + b) * 0.5f));
            else if (angle < 2.9670596f)
                side = vlPointNormalize((a + b) * 0.5f);
            else
                side = perpendicular(vlPointNormalize(points[i + 1] - points[i - 1]));
        }
        const CGPoint left = p + side * w, right = p - side * w;
        vertices[2 * i] = {left.x, left.y};
        vertices[2 * i + 1] = {right.x, right.y};
    }
    // Where consecutive pairs cross, the strip would fold over itself: swap the later pair.
    for (std::size_t i = offset == 0 ? 0 : offset - 1; i + 2 <= n; ++i) {
        const vlVertex2F p1 = vertices[2 * i], p2 = vertices[2 * i + 1];
        const vlVertex2F p3 = vertices[2 * i + 2], p4 = vertices[2 * i + 3];
        float t = 0;
        // The diagonals of a well-ordered piece cross: (0, 1) to (4, -1) meets (0, -1) to (4, 1)
        // at t = 0.5. With the later pair reversed they become parallel edges and miss.
        const bool hit = vlVertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &t);
        if (!hit || t < 0 || t > 1)
            std::swap(vertices[2 * i + 2], vertices[2 * i + 3]);
    }
}
