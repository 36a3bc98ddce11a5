#pragma once

#include "engine/nodes/VLScene.h"
#include "platform/core/RefPtr.h"

class LoadingScreenLayer;

// The first scene: the splash picture while the game's data loads, then "Touch to Start".
class SceneLoadingScreen : public VLScene {
public:
    [[nodiscard]] static SceneLoadingScreen* scene();

    // "splash_ipad.png" on a tablet, "splash_Retina4.png" on a 4-inch phone, "splash_retina3_5.png" on
    // other phones.
    static const char* splashImageName();

    // The first enter builds the layer; every enter asks it to preload, which it does only once.
    void onEnter() override;

    LoadingScreenLayer* loadingLayer() const { return _loadingLayer.get(); }

private:
    RefPtr<LoadingScreenLayer> _loadingLayer;
};
