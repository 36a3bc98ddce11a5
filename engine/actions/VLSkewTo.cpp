/*
 * Moves a node's two skew angles linearly from the values read at start. The deltas are settled in
 * startWithTarget and update only scales them by the progress. The relative action shares that
 * update and puts its own amounts in place of the computed deltas.
 */
#include "engine/actions/VLSkewTo.h"

#include "engine/core/scene/VLNode.h"

#include <cmath>

namespace {

// The result keeps the sign of the angle: with a turn of 180, 190 becomes 10 and -190 becomes -10.
float within(float angle, float turn) {
    return angle > 0 ? std::fmod(angle, turn) : std::fmod(angle, -turn);
}

// From 170 to -170 the difference is -340, which becomes 20.
float shorterWay(float diff) {
    if (diff > 180)
        diff -= 360;
    if (diff < -180)
        diff += 360;
    return diff;
}

} // namespace

VLSkewTo* VLSkewTo::actionWithDuration(float duration, float skewX, float skewY) {
    return newAutoreleased<VLSkewTo>(duration, skewX, skewY);
}

RefPtr<VLAction> VLSkewTo::copy() const {
    return RefPtr<VLSkewTo>::make(duration(), _endSkewX, _endSkewY);
}

void VLSkewTo::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    VLNode* node = targetNode();
    if (!node)
        return;
    _startSkewX = within(node->skewX(), 180);
    _startSkewY = within(node->skewY(), 360);
    _deltaX = shorterWay(_endSkewX - _startSkewX);
    _deltaY = shorterWay(_endSkewY - _startSkewY);
}

void VLSkewTo::update(float t) {
    if (VLNode* node = targetNode()) {
        node->setSkewX(_startSkewX + _deltaX * t);
        node->setSkewY(_startSkewY + _deltaY * t);
    }
}

VLSkewBy* VLSkewBy::actionWithDuration(float duration, float skewX, float skewY) {
    return newAutoreleased<VLSkewBy>(duration, skewX, skewY);
}

RefPtr<VLAction> VLSkewBy::copy() const {
    return RefPtr<VLSkewBy>::make(duration(), _skewX, _skewY);
}

void VLSkewBy::startWithTarget(Ref* target) {
    // The base start must run first, since it reads the start angles and also writes deltas.
    // Replacing those afterwards keeps an amount of 270 from being shortened to -90.
    VLSkewTo::startWithTarget(target);
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

VLSkewBy* VLSkewBy::reverse() const {
    return newAutoreleased<VLSkewBy>(duration(), -_skewX, -_skewY);
}
