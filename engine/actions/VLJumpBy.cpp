/*
 * Moves a node along a straight line with parabolic hops added to y. startWithTarget records the
 * start, and each update places the node from that start plus the offset for t. The jump to a
 * point reuses all of this and only works out the distance at start.
 */
#include "engine/actions/VLJumpBy.h"

#include "engine/core/scene/VLNode.h"

#include <cmath>

VLJumpBy* VLJumpBy::actionWithDuration(float duration, CGPoint delta, float height, std::uint32_t jumps) {
    return newAutoreleased<VLJumpBy>(duration, delta, height, jumps);
}

RefPtr<VLAction> VLJumpBy::copy() const {
    return RefPtr<VLJumpBy>::make(duration(), _delta, _height, _jumps);
}

void VLJumpBy::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    if (VLNode* node = targetNode())
        _startPosition = _previousPos = node->position();
}

void VLJumpBy::update(float t) {
    VLNode* node = targetNode();
    if (!node)
        return;
    const float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    // The factor 4 makes the parabola peak at exactly _height when frac is 0.5. Two jumps of
    // height 50 over (100, 0) put the node at (25, 50) from its start at t = 0.25; at t = 1 frac
    // is 0 and only the delta remains.
    const float y = _height * 4 * frac * (1 - frac) + _delta.y * t;
    const float x = _delta.x * t;
    // Whatever moved the node since the last update shifts the start too, so that movement is
    // kept.
    _startPosition = _startPosition + (node->position() - _previousPos);
    const CGPoint position = _startPosition + CGPoint{x, y};
    node->setPosition(position);
    _previousPos = position;
}

VLJumpBy* VLJumpBy::reverse() const {
    // The height keeps its sign, so the hops still go upwards on the way back.
    return newAutoreleased<VLJumpBy>(duration(), -_delta, _height, _jumps);
}

VLJumpTo* VLJumpTo::actionWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    return newAutoreleased<VLJumpTo>(duration, position, height, jumps);
}

RefPtr<VLAction> VLJumpTo::copy() const {
    return RefPtr<VLJumpTo>::make(duration(), _endPosition, _height, _jumps);
}

void VLJumpTo::startWithTarget(Ref* target) {
    VLJumpBy::startWithTarget(target);
    if (VLNode* node = targetNode())
        _delta = _endPosition - node->position();
}

VLJumpTo* VLJumpTo::reverse() const {
    return newAutoreleased<VLJumpTo>(duration(), -_delta, _height, _jumps);
}
