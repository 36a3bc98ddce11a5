#pragma once

#include "engine/core/scene/VLCascadingRGBA.h"
#include "engine/core/scene/VLNode.h"

// A node with a colour and an opacity that can cascade to its children. Subclasses that draw override the
// setters and the update operations to refresh their vertices.
class VLNodeRGBA : public VLCascadingRGBA<VLNode> {
public:
    VLNodeRGBA() = default;
    [[nodiscard]] static VLNodeRGBA* node();
};
