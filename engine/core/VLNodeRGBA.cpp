#include "engine/core/VLNodeRGBA.h"

namespace {

std::uint8_t scaled(std::uint8_t parent, std::uint8_t real) {
    return static_cast<std::uint8_t>(parent * real / 255.0);
}

// The parent's displayed value takes part only when the parent cascades too.
const VLRGBAProtocol* cascadingParent(const VLNode* node) {
    return dynamic_cast<const VLRGBAProtocol*>(node->parent());
}

} // namespace

VLNodeRGBA* VLNodeRGBA::node() {
    return newAutoreleased<VLNodeRGBA>();
}

void VLNodeRGBA::setOpacity(std::uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    if (_cascadeOpacityEnabled) {
        const VLRGBAProtocol* parent = cascadingParent(this);
        updateDisplayedOpacity(parent && parent->isCascadeOpacityEnabled() ? parent->displayedOpacity()
                                                                           : 255);
    }
}

void VLNodeRGBA::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    _displayedOpacity = scaled(parentOpacity, _realOpacity);
    if (!_cascadeOpacityEnabled)
        return;
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            rgba->updateDisplayedOpacity(_displayedOpacity);
}

void VLNodeRGBA::setColor(vlColor3B color) {
    _displayedColor = _realColor = color;
    if (_cascadeColorEnabled) {
        const VLRGBAProtocol* parent = cascadingParent(this);
        updateDisplayedColor(parent && parent->isCascadeColorEnabled() ? parent->displayedColor() : vlWHITE);
    }
}

void VLNodeRGBA::updateDisplayedColor(vlColor3B parentColor) {
    _displayedColor = {scaled(parentColor.r, _realColor.r), scaled(parentColor.g, _realColor.g),
                       scaled(parentColor.b, _realColor.b)};
    if (!_cascadeColorEnabled)
        return;
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            rgba->updateDisplayedColor(_displayedColor);
}
