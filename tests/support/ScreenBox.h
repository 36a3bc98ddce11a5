#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/scene/VLNode.h"

// A node's bounding box in the screen's points, through every parent's place and scale.
inline CGRect screenBoxOf(const VLNode& node) {
    const CGRect box = node.boundingBox();
    const VLNode* parent = node.parent();
    const CGPoint low = parent ? parent->convertToWorldSpace(box.origin) : box.origin;
    const CGPoint high =
        parent ? parent->convertToWorldSpace({box.maxX(), box.maxY()}) : CGPoint{box.maxX(), box.maxY()};
    return {low, {high.x - low.x, high.y - low.y}};
}
