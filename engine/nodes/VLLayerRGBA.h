#pragma once

#include "engine/core/scene/VLCascadingRGBA.h"
#include "engine/nodes/VLLayer.h"

// A layer with a colour and an opacity that can cascade to its children (the rules of VLNodeRGBA).
// Subclasses override init(), opacity(), setOpacity(), color() and setColor().
class VLLayerRGBA : public VLCascadingRGBA<VLLayer> {
public:
    [[nodiscard]] static VLLayerRGBA* node();

    // Opaque white, both cascades off.
    [[nodiscard]] bool init() override;
};
