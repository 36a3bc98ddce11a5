#pragma once

#include "engine/nodes/VLLayer.h"

#include <initializer_list>
#include <vector>

class VLArray;

// Shows one of several layers at a time: exactly one of them is its child.
class VLLayerMultiplex : public VLLayer {
public:
    using Layers = std::vector<RefPtr<VLLayer>>;

    // Objects in the array that are not layers are left out with a log line; no layers at all is refused.
    [[nodiscard]] static VLLayerMultiplex* layerWithArray(const VLArray* layers);
    // The layers up to the first null.
    [[nodiscard]] static VLLayerMultiplex* layerWithLayers(std::initializer_list<VLLayer*> layers);

    [[nodiscard]] bool initWithArray(const VLArray* layers);
    [[nodiscard]] bool initWithLayers(std::initializer_list<VLLayer*> layers);

    // Replaces the shown layer (removed with clean-up) by the one at the index. An index past the layers,
    // or one whose layer was released, changes nothing and is logged.
    void switchTo(unsigned index);
    // The same, and the list lets go of the layer shown until now: its slot becomes null.
    void switchToAndReleaseMe(unsigned index);

    unsigned enabledLayer() const { return _enabledLayer; }
    const Layers& layers() const { return _layers; }

private:
    [[nodiscard]] bool initWithLayerList(Layers layers);
    bool canSwitchTo(unsigned index) const;

    unsigned _enabledLayer = 0;
    Layers _layers;
};
