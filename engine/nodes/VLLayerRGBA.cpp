#include "engine/nodes/VLLayerRGBA.h"

VLLayerRGBA* VLLayerRGBA::node() {
    auto* layer = newAutoreleased<VLLayerRGBA>();
    return layer->init() ? layer : nullptr;
}

bool VLLayerRGBA::init() {
    if (!VLLayer::init())
        return false;
    _rgba = VLRGBACascade();
    return true;
}

void VLLayerRGBA::setOpacity(std::uint8_t opacity) {
    _rgba.setOpacity(*this, *this, opacity);
}

void VLLayerRGBA::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    _rgba.updateDisplayedOpacity(*this, parentOpacity);
}

void VLLayerRGBA::setColor(vlColor3B color) {
    _rgba.setColor(*this, *this, color);
}

void VLLayerRGBA::updateDisplayedColor(vlColor3B parentColor) {
    _rgba.updateDisplayedColor(*this, parentColor);
}
