/*
 * Scrolls a target against the movement of a followed node, setting the target's position afresh
 * on each step. The constructors work out the screen centre and, for a world rectangle, the range
 * the target's position may take; step then only subtracts and clamps. The screen size is read at
 * construction, so a later change of it is not picked up.
 */
#include "engine/actions/VLFollow.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNode.h"

VLFollow::VLFollow(VLNode* followedNode) : _followedNode(followedNode) {
    const CGSize winSize = VLDirector::sharedDirector()->winSize();
    _fullScreenSize = {winSize.width, winSize.height};
    _halfScreenSize = _fullScreenSize * 0.5f;
}

VLFollow::VLFollow(VLNode* followedNode, CGRect rect) : VLFollow(followedNode) {
    _boundarySet = true;
    const float W = _fullScreenSize.x, H = _fullScreenSize.y;
    // The bounds are positions of the target, not of the world, hence the minus signs. A world
    // from 0 to 1000 on a screen 480 wide gives -520 to 0; one only 300 wide gives 180 and 0,
    // which become 90 and 90.
    _leftBoundary = -((rect.origin.x + rect.size.width) - W);
    _rightBoundary = -rect.origin.x;
    _topBoundary = -rect.origin.y;
    _bottomBoundary = -((rect.origin.y + rect.size.height) - H);
    // A world narrower (or lower) than the screen pins the target at the middle of the two bounds.
    if (_rightBoundary < _leftBoundary)
        _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
    if (_topBoundary < _bottomBoundary)
        _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
    // With both ranges shrunk to a point there is nothing left to scroll, and step leaves the
    // target where it is.
    _boundaryFullyCovered = _topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary;
}

VLFollow* VLFollow::actionWithTarget(VLNode* followedNode) {
    return newAutoreleased<VLFollow>(followedNode);
}

VLFollow* VLFollow::actionWithTarget(VLNode* followedNode, CGRect worldBoundary) {
    return newAutoreleased<VLFollow>(followedNode, worldBoundary);
}

RefPtr<VLAction> VLFollow::copy() const {
    RefPtr<VLFollow> copy = RefPtr<VLFollow>::make();
    copy->setTag(tag());
    return copy;
}

void VLFollow::step(float) {
    VLNode* target = targetNode();
    if (!target)
        return;
    const CGPoint followed = _followedNode ? _followedNode->position() : CGPoint{};
    // On a 480 x 320 screen a node at (300, 200) puts the target at (-60, -40). This centres the
    // node when its position is measured in the target's own space, as a child's is.
    const CGPoint p = _halfScreenSize - followed;
    if (!_boundarySet) {
        target->setPosition(p);
        return;
    }
    if (_boundaryFullyCovered)
        return;
    target->setPosition(
        {vlClampf(p.x, _leftBoundary, _rightBoundary), vlClampf(p.y, _bottomBoundary, _topBoundary)});
}

bool VLFollow::isDone() const {
    return !_followedNode || !_followedNode->isRunning();
}
