/*
 * Shows the splash picture for the device when the scene is entered, and starts the preload
 * through the layer that carries it.
 */
#include "app/shell/SceneLoadingScreen.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/LoadingScreenLayer.h"

SceneLoadingScreen* SceneLoadingScreen::scene() {
    auto* scene = newAutoreleased<SceneLoadingScreen>();
    return scene->init() ? scene : nullptr;
}

const char* SceneLoadingScreen::splashImageName() {
    const GlobalSettings* settings = GlobalSettings::sharedInstance();
    if (settings->isOnIpad())
        return "splash_ipad.png";
    return settings->isOnRetina4() ? "splash_Retina4.png" : "splash_retina3_5.png";
}

void SceneLoadingScreen::onEnter() {
    VLScene::onEnter();
    if (!_loadingLayer) {
        _loadingLayer = LoadingScreenLayer::layerWithBackgroundImage(splashImageName());
        if (_loadingLayer)
            addChild(_loadingLayer.get(), 0);
    }
    // Checked again because the layer may have failed to build; the next enter then tries to build
    // it once more.
    if (_loadingLayer)
        _loadingLayer->launchPreload(0.001f);
}
