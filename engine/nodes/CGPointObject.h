#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

class VLNode;

// What a parallax node records for one child: how much of the node's movement it follows (ratio) and
// where it sits when the node is at the origin (offset). The child is referred to, not owned.
class CGPointObject : public Ref {
public:
    [[nodiscard]] static CGPointObject* pointWithCGPoint(CGPoint ratio, CGPoint offset);
    CGPointObject() = default;
    [[nodiscard]] bool initWithCGPoint(CGPoint ratio, CGPoint offset);

    CGPoint ratio() const { return _ratio; }
    void setRatio(CGPoint ratio) { _ratio = ratio; }
    CGPoint offset() const { return _offset; }
    void setOffset(CGPoint offset) { _offset = offset; }
    // Null once the child is gone.
    VLNode* child() const { return _child.get(); }
    void setChild(VLNode* child) { _child = child; }

private:
    CGPoint _ratio;
    CGPoint _offset;
    WeakRef<VLNode> _child;
};
