#pragma once

#include "engine/nodes/VLScene.h"
#include "platform/core/RefPtr.h"

class MainMenuLayer;

// The title scene: one MainMenuLayer, made when the scene has come on screen and let go when it starts to
// leave. It plays the title music while it is up.
class SceneMainMenu : public VLScene {
public:
    static constexpr const char* kMusic = "WKL_intro.m4a";

    // A new, autoreleased main-menu scene; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();

    SceneMainMenu();
    ~SceneMainMenu() override;

    // Makes the layer and adds it, unless it is there already.
    void load();
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    MainMenuLayer* mainMenuLayer() const { return mMainMenuLayer.get(); }

private:
    RefPtr<MainMenuLayer> mMainMenuLayer;
};
