#pragma once

#include "engine/core/VLRGBAProtocol.h"
#include "engine/nodes/VLLayer.h"

// A layer with a colour and an opacity that can cascade to its children (the rules of VLNodeRGBA).
// Subclasses override init(), opacity(), setOpacity(), color() and setColor().
class VLLayerRGBA : public VLLayer, public VLRGBAProtocol {
public:
    static VLLayerRGBA* node();

    // Opaque white, both cascades off.
    bool init() override;

    vlColor3B color() const override { return _realColor; }
    void setColor(vlColor3B color) override;
    vlColor3B displayedColor() const override { return _displayedColor; }
    bool isCascadeColorEnabled() const override { return _cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { _cascadeColorEnabled = enabled; }
    void updateDisplayedColor(vlColor3B parentColor) override;

    std::uint8_t opacity() const override { return _realOpacity; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t displayedOpacity() const override { return _displayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return _cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { _cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

    void setOpacityModifyRGB(bool) override {}
    bool doesOpacityModifyRGB() const override { return false; }

private:
    std::uint8_t _realOpacity = 255;
    std::uint8_t _displayedOpacity = 255;
    vlColor3B _realColor = vlWHITE;
    vlColor3B _displayedColor = vlWHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
};
