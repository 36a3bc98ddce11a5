/*
 * Moves a node along a cubic curve held as offsets from a start position. Starting records the
 * node's position, and each update adds the curve's offset to it. The absolute variant only
 * converts its points to offsets at start and then shares the same update.
 */
#include "engine/actions/VLBezierBy.h"

#include "engine/core/scene/VLNode.h"

namespace {

// The weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

} // namespace

VLBezierBy* VLBezierBy::actionWithDuration(float duration, const vlBezierConfig& config) {
    return newAutoreleased<VLBezierBy>(duration, config);
}

RefPtr<VLAction> VLBezierBy::copy() const {
    return RefPtr<VLBezierBy>::make(duration(), _config);
}

void VLBezierBy::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    if (VLNode* node = targetNode())
        _startPosition = _previousPosition = node->position();
}

void VLBezierBy::update(float t) {
    VLNode* node = targetNode();
    if (!node)
        return;
    const float x = bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
    const float y = bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
    // Whatever others moved the node since the last update shifts the whole path. If this action
    // left it at x = 110 and it is now at 115, the start moves by 5.
    _startPosition = _startPosition + (node->position() - _previousPosition);
    const CGPoint position = _startPosition + CGPoint{x, y};
    node->setPosition(position);
    _previousPosition = position;
}

// Points are re-based on the old end and the control points swap. End (10,0) with controls (2,5)
// and (8,5) becomes end (-10,0) with controls (-2,5) and (-8,5).
vlBezierConfig VLBezierBy::reversed(const vlBezierConfig& config) {
    return {-config.endPosition, config.controlPoint_2 - config.endPosition,
            config.controlPoint_1 - config.endPosition};
}

VLBezierBy* VLBezierBy::reverse() const {
    return newAutoreleased<VLBezierBy>(duration(), reversed(_config));
}

VLBezierTo* VLBezierTo::actionWithDuration(float duration, const vlBezierConfig& config) {
    return newAutoreleased<VLBezierTo>(duration, config);
}

RefPtr<VLAction> VLBezierTo::copy() const {
    return RefPtr<VLBezierTo>::make(duration(), _toConfig);
}

void VLBezierTo::startWithTarget(Ref* target) {
    // The base start must run first, since it records the start position subtracted below.
    VLBezierBy::startWithTarget(target);
    _config = {_toConfig.endPosition - _startPosition, _toConfig.controlPoint_1 - _startPosition,
               _toConfig.controlPoint_2 - _startPosition};
}

VLBezierTo* VLBezierTo::reverse() const {
    return newAutoreleased<VLBezierTo>(duration(), reversed(_config));
}
