/*
 * Converts points, sizes and rectangles between points and pixels with the director's current
 * scale factor. The factor is read on each call, so results kept by a caller go stale when it
 * changes. Nothing is rounded: 3 pixels at factor 2 are 1.5 points.
 */
#include "engine/core/scene/VLContentScale.h"

#include "engine/core/scene/VLDirector.h"

namespace {

CGPoint scaled(CGPoint p, float s) {
    return {p.x * s, p.y * s};
}

CGSize scaled(CGSize size, float s) {
    return {size.width * s, size.height * s};
}

CGPoint divided(CGPoint p, float s) {
    return {p.x / s, p.y / s};
}

CGSize divided(CGSize size, float s) {
    return {size.width / s, size.height / s};
}

} // namespace

float vlContentScaleFactor() {
    return VLDirector::sharedDirector()->contentScaleFactor();
}

CGPoint vlPointsToPixels(CGPoint point) {
    return scaled(point, vlContentScaleFactor());
}

CGSize vlPointsToPixels(CGSize size) {
    return scaled(size, vlContentScaleFactor());
}

// Origin and size both scale: (10, 20, 30, 40) at factor 2 becomes (20, 40, 60, 80).
CGRect vlPointsToPixels(const CGRect& rect) {
    const float s = vlContentScaleFactor();
    return {scaled(rect.origin, s), scaled(rect.size, s)};
}

CGPoint vlPixelsToPoints(CGPoint point) {
    return divided(point, vlContentScaleFactor());
}

CGSize vlPixelsToPoints(CGSize size) {
    return divided(size, vlContentScaleFactor());
}

CGRect vlPixelsToPoints(const CGRect& rect) {
    const float s = vlContentScaleFactor();
    return {divided(rect.origin, s), divided(rect.size, s)};
}
