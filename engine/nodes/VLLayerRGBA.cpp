#include "engine/nodes/VLLayerRGBA.h"

namespace {

std::uint8_t scaled(std::uint8_t parent, std::uint8_t real) {
    return static_cast<std::uint8_t>(parent * real / 255.0);
}

const VLRGBAProtocol* rgbaParent(const VLNode* node) {
    return dynamic_cast<const VLRGBAProtocol*>(node->parent());
}

} // namespace

VLLayerRGBA* VLLayerRGBA::node() {
    auto* layer = newAutoreleased<VLLayerRGBA>();
    return layer->init() ? layer : nullptr;
}

bool VLLayerRGBA::init() {
    if (!VLLayer::init())
        return false;
    _displayedOpacity = _realOpacity = 255;
    _displayedColor = _realColor = vlWHITE;
    _cascadeOpacityEnabled = _cascadeColorEnabled = false;
    return true;
}

void VLLayerRGBA::setOpacity(std::uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    if (_cascadeOpacityEnabled) {
        const VLRGBAProtocol* parent = rgbaParent(this);
        updateDisplayedOpacity(parent && parent->isCascadeOpacityEnabled() ? parent->displayedOpacity()
                                                                           : 255);
    }
}

void VLLayerRGBA::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    _displayedOpacity = scaled(parentOpacity, _realOpacity);
    if (!_cascadeOpacityEnabled)
        return;
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            rgba->updateDisplayedOpacity(_displayedOpacity);
}

void VLLayerRGBA::setColor(vlColor3B color) {
    _displayedColor = _realColor = color;
    if (_cascadeColorEnabled) {
        const VLRGBAProtocol* parent = rgbaParent(this);
        updateDisplayedColor(parent && parent->isCascadeColorEnabled() ? parent->displayedColor() : vlWHITE);
    }
}

void VLLayerRGBA::updateDisplayedColor(vlColor3B parentColor) {
    _displayedColor = {scaled(parentColor.r, _realColor.r), scaled(parentColor.g, _realColor.g),
                       scaled(parentColor.b, _realColor.b)};
    if (!_cascadeColorEnabled)
        return;
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            rgba->updateDisplayedColor(_displayedColor);
}
