#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/time/VLAction.h"

// Keeps its target (normally a layer) scrolled so that the followed node stays in the middle of the screen,
// optionally never showing anything outside a world rectangle. Done once the followed node stops running.
class VLFollow : public VLAction {
public:
    VLFollow() = default;
    explicit VLFollow(VLNode* followedNode);
    VLFollow(VLNode* followedNode, CGRect worldBoundary);
    [[nodiscard]] static VLFollow* actionWithTarget(VLNode* followedNode);
    [[nodiscard]] static VLFollow* actionWithTarget(VLNode* followedNode, CGRect worldBoundary);

    // Carries only the tag: no followed node, no boundary.
    RefPtr<VLAction> copy() const override;
    void step(float dt) override;
    bool isDone() const override;

    VLNode* followedNode() const { return _followedNode.get(); }
    bool boundarySet() const { return _boundarySet; }
    void setBoundarySet(bool boundarySet) { _boundarySet = boundarySet; }
    bool boundaryFullyCovered() const { return _boundaryFullyCovered; }
    float leftBoundary() const { return _leftBoundary; }
    float rightBoundary() const { return _rightBoundary; }
    float topBoundary() const { return _topBoundary; }
    float bottomBoundary() const { return _bottomBoundary; }

private:
    RefPtr<VLNode> _followedNode;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    CGPoint _halfScreenSize;
    CGPoint _fullScreenSize;
    float _leftBoundary = 0, _rightBoundary = 0, _topBoundary = 0, _bottomBoundary = 0;
};
