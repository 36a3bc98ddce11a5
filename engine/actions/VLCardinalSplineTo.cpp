#include "engine/actions/VLCardinalSplineTo.h"

#include "engine/actions/VLActionCopy.h"
#include "engine/actions/VLPointArray.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

VLCardinalSplineTo::VLCardinalSplineTo(float duration, VLPointArray* points, float tension)
    : VLActionInterval(duration), _points(points), _tension(tension) {}

bool VLCardinalSplineTo::hasSegment(const VLPointArray* points, const char* name) {
    if (points && points->count() >= 2)
        return true;
    platform::Log::warning("%s: a spline needs at least two control points", name);
    return false;
}

VLCardinalSplineTo* VLCardinalSplineTo::actionWithDuration(float duration, VLPointArray* points,
                                                           float tension) {
    return hasSegment(points, "VLCardinalSplineTo")
               ? newAutoreleased<VLCardinalSplineTo>(duration, points, tension)
               : nullptr;
}

void VLCardinalSplineTo::setPoints(VLPointArray* points) {
    _points = points;
}

RefPtr<VLAction> VLCardinalSplineTo::copy() const {
    return withPoints(_points.get());
}

RefPtr<VLCardinalSplineTo> VLCardinalSplineTo::withPoints(VLPointArray* points) const {
    return RefPtr<VLCardinalSplineTo>::make(duration(), points, _tension);
}

void VLCardinalSplineTo::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // The list is shared and may have shrunk since the action was made: one point is a spline that stays
    // put, none leaves the node alone.
    const std::size_t count = _points ? _points->count() : 0;
    _deltaT = count >= 2 ? 1.0f / static_cast<float>(count - 1) : 1.0f;
    if (VLNode* node = targetNode())
        _previousPosition = node->position();
    _accumulatedDiff = {};
}

CGPoint VLCardinalSplineTo::pointAt(float t) const {
    const long last = static_cast<long>(_points->count()) - 1;
    long p;
    float lt;
    if (t == 1) {
        p = last;
        lt = 1;
    } else {
        // Progress outside 0..1 (an overshooting ease) extrapolates from the end segments.
        const float segment = std::clamp(t / _deltaT, 0.0f, static_cast<float>(last));
        p = static_cast<long>(segment);
        lt = (t - _deltaT * static_cast<float>(p)) / _deltaT;
    }
    const CGPoint p0 = _points->getControlPointAtIndex(p - 1);
    const CGPoint p1 = _points->getControlPointAtIndex(p);
    const CGPoint p2 = _points->getControlPointAtIndex(p + 1);
    const CGPoint p3 = _points->getControlPointAtIndex(p + 2);
    const float s = (1 - _tension) / 2;
    const float t2 = lt * lt;
    const float t3 = t2 * lt;
    const float b1 = s * (-t3 + 2 * t2 - lt);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + lt) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);
    return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

void VLCardinalSplineTo::update(float t) {
    VLNode* node = targetNode();
    if (!node || !_points || _points->count() == 0)
        return;
    // A move by others offsets the node by all the moves seen so far, on the update that sees it only: the
    // next update without one puts the node back on the spline point.
    const CGPoint diff = node->position() - _previousPosition;
    CGPoint position = pointAt(t);
    if (diff.x != 0 || diff.y != 0) {
        _accumulatedDiff = _accumulatedDiff + diff;
        position = position + _accumulatedDiff;
    }
    updatePosition(position);
}

void VLCardinalSplineTo::updatePosition(CGPoint position) {
    if (VLNode* node = targetNode())
        node->setPosition(position);
    _previousPosition = position;
}

VLCardinalSplineTo* VLCardinalSplineTo::reverse() const {
    if (!_points)
        return nullptr;
    return vlAutorelease(withPoints(_points->reverse()));
}
