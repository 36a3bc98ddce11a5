#pragma once

#include "race/surface/CourseSurface.h"

#include <cmath>
#include <numbers>

// The water height as a plain walk: the first key segment that reaches x, then its sub-points one by one
// from the first. The surface answers faster; the two must agree to the bit.
inline float referenceHeightAtX(const CourseSurface& surface, float x) {
    using Point = CourseSurface::Point;
    const float lenght = surface.lenght();
    const auto xm = static_cast<float>(std::fmod(static_cast<double>(x), static_cast<double>(lenght)));
    const int count = surface.keyPointCount();
    int i = 0;
    while (i < count - 2 && !(surface.keyPoint(i + 1).x >= xm))
        ++i;
    const Point p0 = surface.keyPoint(i);
    const Point p1 = surface.keyPoint(i + 1);
    const float width = p1.x - p0.x;
    const float sub = static_cast<float>(surface.subSegmentWidth());
    const int n = width / sub >= 1 ? static_cast<int>(std::floor(width / sub)) : 0;
    if (n < 1)
        return p0.y;
    const float dx = width / static_cast<float>(n);
    const auto da = static_cast<float>(std::numbers::pi / n);
    const float ymid = (p0.y + p1.y) / 2;
    const float ampl = (p0.y - p1.y) / 2;
    Point previous = p0;
    Point next = p0;
    for (int j = 1; j <= n; ++j) {
        next = {p0.x + static_cast<float>(j) * dx, ymid + ampl * std::cos(da * static_cast<float>(j))};
        if (next.x > xm)
            return next.y + (next.x - xm) * (previous.y - next.y) / dx;
        previous = next;
    }
    return next.y;
}
