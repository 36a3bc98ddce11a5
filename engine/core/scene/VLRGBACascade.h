#pragma once

#include "engine/core/base/VLTypes.h"

#include <cstdint>

class VLNode;
class VLRGBAProtocol;

// The colour and opacity state of a node that takes part in the cascade, with the cascade rules, so that
// every kind of node keeps them the same way. VLCascadingRGBA forwards a node's VLRGBAProtocol operations
// here, passing the node; the setters call back into the owner's (possibly overridden) update operations.
class VLRGBACascade {
public:
    // Which children follow the displayed values: only while the matching cascade is on, or always (a node
    // whose children are parts of itself, like the letters of a label).
    enum class Children { WhileCascading, Always };

    // Opaque white, both cascades on or off.
    explicit VLRGBACascade(bool cascading = false, Children children = Children::WhileCascading)
        : _cascadeColorEnabled(cascading), _cascadeOpacityEnabled(cascading), _children(children) {}

    vlColor3B color() const { return _realColor; }
    vlColor3B displayedColor() const { return _displayedColor; }
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    // Only stores the flag: displayed values change with the next setColor.
    void setCascadeColorEnabled(bool enabled) { _cascadeColorEnabled = enabled; }

    std::uint8_t opacity() const { return _realOpacity; }
    std::uint8_t displayedOpacity() const { return _displayedOpacity; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    // Only stores the flag: displayed values change with the next setOpacity.
    void setCascadeOpacityEnabled(bool enabled) { _cascadeOpacityEnabled = enabled; }

    // Stores the colour as both real and displayed; while cascading, the owner then takes in its parent's
    // displayed colour (white when the parent does not cascade colour).
    void setColor(VLNode& node, VLRGBAProtocol& owner, vlColor3B color);
    void setOpacity(VLNode& node, VLRGBAProtocol& owner, std::uint8_t opacity);

    // The real value scaled by the parent's displayed one, passed on to the RGBA children.
    void updateDisplayedColor(const VLNode& node, vlColor3B parentColor);
    void updateDisplayedOpacity(const VLNode& node, std::uint8_t parentOpacity);

private:
    std::uint8_t _realOpacity = 255;
    std::uint8_t _displayedOpacity = 255;
    vlColor3B _realColor = vlWHITE;
    vlColor3B _displayedColor = vlWHITE;
    bool _cascadeColorEnabled;
    bool _cascadeOpacityEnabled;
    Children _children;
};
