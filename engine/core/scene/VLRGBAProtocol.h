#pragma once

#include "engine/core/base/VLTypes.h"

#include <cstdint>

// The colour and opacity interface of nodes that take part in the cascade: each keeps the value set on it
// (real) and the value it is drawn with (displayed), the real one scaled by the parent's displayed one
// while cascading is on.
class VLRGBAProtocol {
public:
    virtual vlColor3B color() const = 0;
    virtual void setColor(vlColor3B color) = 0;
    virtual vlColor3B displayedColor() const = 0;
    virtual bool isCascadeColorEnabled() const = 0;
    virtual void setCascadeColorEnabled(bool enabled) = 0;
    virtual void updateDisplayedColor(vlColor3B parentColor) = 0;

    virtual std::uint8_t opacity() const = 0;
    virtual void setOpacity(std::uint8_t opacity) = 0;
    virtual std::uint8_t displayedOpacity() const = 0;
    virtual bool isCascadeOpacityEnabled() const = 0;
    virtual void setCascadeOpacityEnabled(bool enabled) = 0;
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity) = 0;

    virtual void setOpacityModifyRGB(bool modify) = 0;
    virtual bool doesOpacityModifyRGB() const = 0;

protected:
    VLRGBAProtocol() = default;
    ~VLRGBAProtocol() = default;
};
