#pragma once

#include "engine/core/scene/VLRGBACascade.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/nodes/VLLayer.h"

// A layer with a colour and an opacity that can cascade to its children (the rules of VLNodeRGBA).
// Subclasses override init(), opacity(), setOpacity(), color() and setColor().
class VLLayerRGBA : public VLLayer, public VLRGBAProtocol {
public:
    static VLLayerRGBA* node();

    // Opaque white, both cascades off.
    bool init() override;

    vlColor3B color() const override { return _rgba.color(); }
    void setColor(vlColor3B color) override;
    vlColor3B displayedColor() const override { return _rgba.displayedColor(); }
    bool isCascadeColorEnabled() const override { return _rgba.isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool enabled) override { _rgba.setCascadeColorEnabled(enabled); }
    void updateDisplayedColor(vlColor3B parentColor) override;

    std::uint8_t opacity() const override { return _rgba.opacity(); }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t displayedOpacity() const override { return _rgba.displayedOpacity(); }
    bool isCascadeOpacityEnabled() const override { return _rgba.isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool enabled) override { _rgba.setCascadeOpacityEnabled(enabled); }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

    void setOpacityModifyRGB(bool) override {}
    bool doesOpacityModifyRGB() const override { return false; }

private:
    VLRGBACascade _rgba;
};
