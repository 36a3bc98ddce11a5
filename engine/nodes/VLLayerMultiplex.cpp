/*
 * Keeps a list of layers alive and has one of them as its child at a time. Both public
 * initialisers filter their input into a list without nulls and pass it to initWithLayerList,
 * which shows the first. The switching methods ask canSwitchTo before they touch anything, so a
 * refused index leaves the shown layer in place. _enabledLayer must name the slot of the current
 * child, since that is how the next switch finds what to remove.
 */
#include "engine/nodes/VLLayerMultiplex.h"

#include "engine/core/base/VLArray.h"
#include "platform/core/Log.h"

using platform::Log;

VLLayerMultiplex* VLLayerMultiplex::layerWithArray(const VLArray* layers) {
    auto* multiplex = newAutoreleased<VLLayerMultiplex>();
    return multiplex->initWithArray(layers) ? multiplex : nullptr;
}

VLLayerMultiplex* VLLayerMultiplex::layerWithLayers(std::initializer_list<VLLayer*> layers) {
    auto* multiplex = newAutoreleased<VLLayerMultiplex>();
    return multiplex->initWithLayers(layers) ? multiplex : nullptr;
}

bool VLLayerMultiplex::initWithArray(const VLArray* layers) {
    Layers list;
    // A null array counts as empty and is refused by initWithLayerList.
    const std::size_t count = layers ? layers->count() : 0;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* layer = dynamic_cast<VLLayer*>(layers->objectAtIndex(i)))
            list.emplace_back(layer);
        else
            Log::warning("VLLayerMultiplex: object %zu of the array is not a layer; left out", i);
    }
    return initWithLayerList(std::move(list));
}

bool VLLayerMultiplex::initWithLayers(std::initializer_list<VLLayer*> layers) {
    Layers list;
    for (VLLayer* layer : layers) {
        if (!layer)
            break;
        list.emplace_back(layer);
    }
    return initWithLayerList(std::move(list));
}

bool VLLayerMultiplex::initWithLayerList(Layers layers) {
    // Tested before anything is set up, because slot 0 is read below without a check.
    if (layers.empty()) {
        Log::warning("VLLayerMultiplex: no layers to show");
        return false;
    }
    if (!VLLayer::init())
        return false;
    _layers = std::move(layers);
    _enabledLayer = 0;
    addChild(_layers[0].get());
    return true;
}

bool VLLayerMultiplex::canSwitchTo(unsigned index) const {
    if (index >= _layers.size()) {
        Log::warning("VLLayerMultiplex: layer %u asked for, but there are %zu", index, _layers.size());
        return false;
    }
    // A slot is null once switchToAndReleaseMe has given its layer up.
    if (!_layers[index]) {
        Log::warning("VLLayerMultiplex: layer %u was released and cannot be shown again", index);
        return false;
    }
    return true;
}

void VLLayerMultiplex::switchTo(unsigned index) {
    if (!canSwitchTo(index))
        return;
    // The list still owns the removed layer, so it can be shown again later.
    if (VLLayer* current = _layers[_enabledLayer].get())
        removeChild(current, true);
    _enabledLayer = index;
    addChild(_layers[index].get());
}

void VLLayerMultiplex::switchToAndReleaseMe(unsigned index) {
    if (!canSwitchTo(index))
        return;
    // Releasing would empty the very slot that is to be shown next.
    if (index == _enabledLayer) {
        Log::warning("VLLayerMultiplex: layer %u cannot release itself to be shown again", index);
        return;
    }
    // Held here until it has left the children, so that its exit runs on a live object.
    const RefPtr<VLLayer> current = std::move(_layers[_enabledLayer]);
    // canSwitchTo relies on this null. With layer 0 shown, a call for index 2 empties slot 0, and
    // a later switchTo(0) is refused.
    _layers[_enabledLayer] = nullptr;
    if (current)
        removeChild(current.get(), true);
    _enabledLayer = index;
    addChild(_layers[index].get());
}
