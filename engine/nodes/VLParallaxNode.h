#pragma once

#include "engine/core/scene/VLNode.h"

class VLArray;

// Moves each child by its own fraction of the node's movement on screen, so that children added with
// smaller ratios seem farther away. Children are added with a ratio and an offset only; the plain addChild
// forms add nothing.
class VLParallaxNode : public VLNode {
public:
    [[nodiscard]] static VLParallaxNode* node();
    VLParallaxNode();
    ~VLParallaxNode() override;

    // Places the child at offset + ratio x the node's position and adds it with z and its own tag.
    void addChild(VLNode* child, int z, CGPoint ratio, CGPoint offset);
    // Refused with a log line: a parallax child needs a ratio and an offset.
    void addChild(VLNode* child, int z, int tag) override;
    using VLNode::addChild;
    void removeChild(VLNode* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The node's position plus the positions of all its ancestors.
    CGPoint absolutePosition_() const;
    // Repositions the children when the absolute position changed since the last visit, then draws.
    void visit() override;

    // The records, one CGPointObject per child, in the order they were added.
    VLArray* parallaxArray() const { return _parallaxArray.get(); }
    void setParallaxArray(VLArray* array);

private:
    RefPtr<VLArray> _parallaxArray;
    CGPoint _lastPosition{-100, -100};
};
