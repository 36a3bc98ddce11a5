#pragma once

#include <algorithm>
#include <cmath>

// The float geometry every placed thing is measured in, in points. They stand in for the phone platform's
// geometry types, so they keep its names and its conventions: points are row vectors and a transform
// concatenated with another applies the first one first.

struct CGPoint {
    float x = 0;
    float y = 0;

    friend constexpr CGPoint operator+(CGPoint a, CGPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr CGPoint operator-(CGPoint a, CGPoint b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr CGPoint operator-(CGPoint a) { return {-a.x, -a.y}; }
    friend constexpr CGPoint operator*(CGPoint a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
    static constexpr CGPoint zero() { return {0, 0}; }
};

struct CGSize {
    float width = 0;
    float height = 0;

    friend constexpr bool operator==(CGSize a, CGSize b) {
        return a.width == b.width && a.height == b.height;
    }
    static constexpr CGSize zero() { return {0, 0}; }
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    constexpr float minX() const { return std::min(origin.x, origin.x + size.width); }
    constexpr float maxX() const { return std::max(origin.x, origin.x + size.width); }
    constexpr float minY() const { return std::min(origin.y, origin.y + size.height); }
    constexpr float maxY() const { return std::max(origin.y, origin.y + size.height); }
    constexpr bool containsPoint(CGPoint p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    // Whether the two overlap with some area; rectangles that only touch along an edge do not.
    constexpr bool intersectsRect(const CGRect& other) const {
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
               other.minY() < maxY();
    }
    friend constexpr bool operator==(const CGRect& a, const CGRect& b) {
        return a.origin == b.origin && a.size == b.size;
    }
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr CGAffineTransform identity() { return {}; }
    static constexpr CGAffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

    constexpr bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }

    // This transform followed by `then`.
    constexpr CGAffineTransform concat(const CGAffineTransform& then) const {
        return {a * then.a + b * then.c,
                a * then.b + b * then.d,
                c * then.a + d * then.c,
                c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx,
                tx * then.b + ty * then.d + then.ty};
    }
    // A translation applied before this transform.
    constexpr CGAffineTransform translated(float x, float y) const { return translation(x, y).concat(*this); }

    // A singular transform has no inverse; like the platform, it then comes back unchanged.
    constexpr CGAffineTransform inverted() const {
        const float determinant = a * d - b * c;
        if (determinant == 0)
            return *this;
        const float inv = 1 / determinant;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }

    constexpr CGPoint apply(CGPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // The axis-aligned bounds of the transformed rectangle.
    CGRect apply(const CGRect& r) const {
        const CGPoint corners[4] = {apply(CGPoint{r.minX(), r.minY()}), apply(CGPoint{r.maxX(), r.minY()}),
                                    apply(CGPoint{r.minX(), r.maxY()}), apply(CGPoint{r.maxX(), r.maxY()})};
        float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
        for (const CGPoint& p : corners) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
        return {{left, bottom}, {right - left, top - bottom}};
    }

    friend constexpr bool operator==(const CGAffineTransform& l, const CGAffineTransform& r) {
        return l.a == r.a && l.b == r.b && l.c == r.c && l.d == r.d && l.tx == r.tx && l.ty == r.ty;
    }
};
