/*
 * Moves a node in a straight line, by a distance or to a point. Each update places it from a
 * recorded start, which follows any movement made by others, so several position actions can run
 * on one node together.
 */
#include "engine/actions/VLMoveBy.h"

#include "engine/core/scene/VLNode.h"

VLMoveBy* VLMoveBy::actionWithDuration(float duration, CGPoint delta) {
    return newAutoreleased<VLMoveBy>(duration, delta);
}

RefPtr<VLAction> VLMoveBy::copy() const {
    return RefPtr<VLMoveBy>::make(duration(), _positionDelta);
}

void VLMoveBy::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    if (VLNode* node = targetNode())
        _startPos = _previousPos = node->position();
}

void VLMoveBy::update(float t) {
    VLNode* node = targetNode();
    if (!node)
        return;
    // If the last update left x at 50 and something else moved it to 60, the start shifts by 10
    // and the next position includes it.
    _startPos = _startPos + (node->position() - _previousPos);
    const CGPoint position = _startPos + _positionDelta * t;
    node->setPosition(position);
    // Must hold the position just set, or the next update would take this action's own movement
    // for someone else's.
    _previousPos = position;
}

VLMoveBy* VLMoveBy::reverse() const {
    return newAutoreleased<VLMoveBy>(duration(), -_positionDelta);
}

VLMoveTo* VLMoveTo::actionWithDuration(float duration, CGPoint position) {
    return newAutoreleased<VLMoveTo>(duration, position);
}

RefPtr<VLAction> VLMoveTo::copy() const {
    return RefPtr<VLMoveTo>::make(duration(), _endPosition);
}

void VLMoveTo::startWithTarget(Ref* target) {
    VLMoveBy::startWithTarget(target);
    // Measured at each start, so the node ends at _endPosition from wherever it stands.
    if (VLNode* node = targetNode())
        _positionDelta = _endPosition - node->position();
}

VLMoveTo* VLMoveTo::reverse() const {
    return newAutoreleased<VLMoveTo>(duration(), -_positionDelta);
}
