/*
 * Creates the layer and puts its colour cascade back to defaults on every init.
 */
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
