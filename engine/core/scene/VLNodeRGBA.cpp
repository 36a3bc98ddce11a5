#include "engine/core/scene/VLNodeRGBA.h"

VLNodeRGBA* VLNodeRGBA::node() {
    return newAutoreleased<VLNodeRGBA>();
}

void VLNodeRGBA::setOpacity(std::uint8_t opacity) {
    _rgba.setOpacity(*this, *this, opacity);
}

void VLNodeRGBA::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    _rgba.updateDisplayedOpacity(*this, parentOpacity);
}

void VLNodeRGBA::setColor(vlColor3B color) {
    _rgba.setColor(*this, *this, color);
}

void VLNodeRGBA::updateDisplayedColor(vlColor3B parentColor) {
    _rgba.updateDisplayedColor(*this, parentColor);
}
