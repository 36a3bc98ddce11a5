/*
 * Measures at the start how far each axis is from its destination, then moves linearly over that
 * difference. Both axes are folded separately, so they may turn in opposite directions.
 */
#include "engine/actions/VLRotateTo.h"

#include "engine/core/scene/VLNode.h"

#include <cmath>

namespace {

// The start keeps its sign within one turn; the difference takes the shorter way (half a turn stays as
// it is, in either direction).
void fold(float current, float destination, float& start, float& diff) {
    // The result of fmod takes the sign of the current angle: 450 becomes 90 and -450 becomes -90.
    start = current > 0 ? std::fmod(current, 360.0f) : std::fmod(current, -360.0f);
    // From 350 to 10 the plain difference is -340; adding a turn makes it 20.
    diff = destination - start;
    if (diff > 180)
        diff -= 360;
    if (diff < -180)
        diff += 360;
}

} // namespace

VLRotateTo* VLRotateTo::actionWithDuration(float duration, float angle) {
    return newAutoreleased<VLRotateTo>(duration, angle);
}

VLRotateTo* VLRotateTo::actionWithDuration(float duration, float angleX, float angleY) {
    return newAutoreleased<VLRotateTo>(duration, angleX, angleY);
}

RefPtr<VLAction> VLRotateTo::copy() const {
    return RefPtr<VLRotateTo>::make(duration(), _dstAngleX, _dstAngleY);
}

void VLRotateTo::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    if (VLNode* node = targetNode()) {
        fold(node->rotationX(), _dstAngleX, _startAngleX, _diffAngleX);
        fold(node->rotationY(), _dstAngleY, _startAngleY, _diffAngleY);
    }
}

void VLRotateTo::update(float t) {
    if (VLNode* node = targetNode()) {
        // The end may be a whole turn away from the number asked for: 350 plus 20 ends at 370,
        // which looks the same as 10.
        node->setRotationX(_startAngleX + _diffAngleX * t);
        node->setRotationY(_startAngleY + _diffAngleY * t);
    }
}
