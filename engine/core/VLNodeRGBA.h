#pragma once

#include "engine/core/VLNode.h"
#include "engine/core/VLRGBAProtocol.h"

// A node with a colour and an opacity that can cascade to its children. Subclasses that draw override the
// setters and the update operations to refresh their vertices.
class VLNodeRGBA : public VLNode, public VLRGBAProtocol {
public:
    VLNodeRGBA() = default;
    static VLNodeRGBA* node();

    vlColor3B color() const override { return _realColor; }
    void setColor(vlColor3B color) override;
    vlColor3B displayedColor() const override { return _displayedColor; }
    bool isCascadeColorEnabled() const override { return _cascadeColorEnabled; }
    // Only stores the flag: displayed values change with the next setColor.
    void setCascadeColorEnabled(bool enabled) override { _cascadeColorEnabled = enabled; }
    void updateDisplayedColor(vlColor3B parentColor) override;

    std::uint8_t opacity() const override { return _realOpacity; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t displayedOpacity() const override { return _displayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return _cascadeOpacityEnabled; }
    // Only stores the flag: displayed values change with the next setOpacity.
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
