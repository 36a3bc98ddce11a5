#pragma once

#include "engine/core/scene/VLNode.h"
#include "engine/core/scene/VLRGBACascade.h"
#include "engine/core/scene/VLRGBAProtocol.h"

// A node with a colour and an opacity that can cascade to its children. Subclasses that draw override the
// setters and the update operations to refresh their vertices.
class VLNodeRGBA : public VLNode, public VLRGBAProtocol {
public:
    VLNodeRGBA() = default;
    static VLNodeRGBA* node();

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
