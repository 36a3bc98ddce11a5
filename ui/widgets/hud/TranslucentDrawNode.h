#pragma once

#include "engine/core/scene/VLCascadingRGBA.h"
#include "engine/nodes/VLDrawNode.h"

#include <cstdint>
#include <vector>

// A draw node whose shapes fade with its displayed opacity: it keeps the alpha each vertex was drawn with
// and scales it in place, so that a fade redraws no shape and allocates nothing. A subclass draws between
// beginShapes() and endShapes(), at the alphas the shapes have when fully shown.
class TranslucentDrawNode : public VLCascadingRGBA<VLDrawNode> {
public:
    [[nodiscard]] static TranslucentDrawNode* node();

    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

    // Drops the shapes drawn so far.
    void beginShapes();
    // Takes the shapes drawn since beginShapes() as they are fully shown, and shows them at the displayed
    // opacity.
    void endShapes();

private:
    void applyOpacity();

    std::vector<std::uint8_t> _baseAlpha;
};
