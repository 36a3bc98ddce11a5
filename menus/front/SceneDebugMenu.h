#pragma once

#include "engine/nodes/VLScene.h"
#include "platform/core/RefPtr.h"

class DebugLayer;

// The developer's progress screen on its own scene; its layer is made when the scene is entered.
class SceneDebugMenu : public VLScene {
public:
    // A new, autoreleased scene; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
    void onEnter() override;
    // Builds the layer, once.
    void load();

    DebugLayer* debugLayer() const { return mDebugLayer.get(); }

private:
    RefPtr<DebugLayer> mDebugLayer;
};
