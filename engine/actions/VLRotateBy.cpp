/*
 * Adds a fraction of a fixed angle to the rotation read at the start. The start must therefore run
 * before updates, and a new start continues from the node's rotation at that time.
 */
#include "engine/actions/VLRotateBy.h"

#include "engine/core/scene/VLNode.h"

VLRotateBy* VLRotateBy::actionWithDuration(float duration, float angle) {
    return newAutoreleased<VLRotateBy>(duration, angle);
}

VLRotateBy* VLRotateBy::actionWithDuration(float duration, float angleX, float angleY) {
    return newAutoreleased<VLRotateBy>(duration, angleX, angleY);
}

RefPtr<VLAction> VLRotateBy::copy() const {
    return RefPtr<VLRotateBy>::make(duration(), _angleX, _angleY);
}

void VLRotateBy::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    if (VLNode* node = targetNode()) {
        _startAngleX = node->rotationX();
        _startAngleY = node->rotationY();
    }
}

void VLRotateBy::update(float t) {
    if (VLNode* node = targetNode()) {
        // Set from the start angle, not added to the last frame: from 30 by 90, halfway is 75.
        node->setRotationX(_startAngleX + _angleX * t);
        node->setRotationY(_startAngleY + _angleY * t);
    }
}

VLRotateBy* VLRotateBy::reverse() const {
    return newAutoreleased<VLRotateBy>(duration(), -_angleX, -_angleY);
}
