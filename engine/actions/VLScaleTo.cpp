/*
 * Moves a node's scale linearly from what it is at the start to an end value. The absolute and
 * relative actions share one update and differ in how their start fills in the deltas.
 */
#include "engine/actions/VLScaleTo.h"

#include "engine/core/scene/VLNode.h"

VLScaleTo* VLScaleTo::actionWithDuration(float duration, float scale) {
    return newAutoreleased<VLScaleTo>(duration, scale);
}

VLScaleTo* VLScaleTo::actionWithDuration(float duration, float scaleX, float scaleY) {
    return newAutoreleased<VLScaleTo>(duration, scaleX, scaleY);
}

RefPtr<VLAction> VLScaleTo::copy() const {
    return RefPtr<VLScaleTo>::make(duration(), _endScaleX, _endScaleY);
}

void VLScaleTo::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    if (VLNode* node = targetNode()) {
        _startScaleX = node->scaleX();
        _startScaleY = node->scaleY();
    }
    // From scale 2 to an end scale of 3, the delta is 1.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
}

void VLScaleTo::update(float t) {
    if (VLNode* node = targetNode()) {
        node->setScaleX(_startScaleX + _deltaX * t);
        node->setScaleY(_startScaleY + _deltaY * t);
    }
}

VLScaleBy* VLScaleBy::actionWithDuration(float duration, float scale) {
    return newAutoreleased<VLScaleBy>(duration, scale);
}

VLScaleBy* VLScaleBy::actionWithDuration(float duration, float scaleX, float scaleY) {
    return newAutoreleased<VLScaleBy>(duration, scaleX, scaleY);
}

RefPtr<VLAction> VLScaleBy::copy() const {
    return RefPtr<VLScaleBy>::make(duration(), _endScaleX, _endScaleY);
}

void VLScaleBy::startWithTarget(Ref* target) {
    // The base start must run first: it records the start scales used below, and the deltas it
    // sets are then replaced.
    VLScaleTo::startWithTarget(target);
    // At scale 2 with factor 3 the delta is 4, ending at 6.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
}

VLScaleBy* VLScaleBy::reverse() const {
    // Reciprocal factors undo the multiplication: a factor of 4 is reversed by 0.25.
    return newAutoreleased<VLScaleBy>(duration(), 1 / _endScaleX, 1 / _endScaleY);
}
