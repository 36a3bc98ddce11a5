#pragma once

#include "engine/core/scene/VLRGBACascade.h"
#include "engine/core/scene/VLRGBAProtocol.h"

#include <cstdint>

// A node class (Base) that takes part in the colour and opacity cascade: it answers VLRGBAProtocol from one
// VLRGBACascade, so that the plain RGBA node, the RGBA layer and the bitmap-font label keep their colours by
// the same rules. Subclasses that draw override the setters and the update operations to refresh their
// vertices, and call these to keep the state.
template <class Base>
class VLCascadingRGBA : public Base, public VLRGBAProtocol {
public:
    vlColor3B color() const override { return _rgba.color(); }
    void setColor(vlColor3B color) override { _rgba.setColor(*this, *this, color); }
    vlColor3B displayedColor() const override { return _rgba.displayedColor(); }
    bool isCascadeColorEnabled() const override { return _rgba.isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool enabled) override { _rgba.setCascadeColorEnabled(enabled); }
    void updateDisplayedColor(vlColor3B parentColor) override {
        _rgba.updateDisplayedColor(*this, parentColor);
    }

    std::uint8_t opacity() const override { return _rgba.opacity(); }
    void setOpacity(std::uint8_t opacity) override { _rgba.setOpacity(*this, *this, opacity); }
    std::uint8_t displayedOpacity() const override { return _rgba.displayedOpacity(); }
    bool isCascadeOpacityEnabled() const override { return _rgba.isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool enabled) override { _rgba.setCascadeOpacityEnabled(enabled); }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override {
        _rgba.updateDisplayedOpacity(*this, parentOpacity);
    }

    void setOpacityModifyRGB(bool) override {}
    bool doesOpacityModifyRGB() const override { return false; }

protected:
    VLCascadingRGBA() = default;
    explicit VLCascadingRGBA(const VLRGBACascade& rgba) : _rgba(rgba) {}

    VLRGBACascade _rgba;
};
