#pragma once

#include "engine/nodes/VLScene.h"

// The title screen: for now its background alone, the device's title picture laid from the bottom-left
// corner.
class SceneMainMenu : public VLScene {
public:
    // A new, autoreleased main-menu scene; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();

    // "mainBG_ipad.png" on a tablet, "mainBGRetina4.png" on a 4-inch phone, "mainBG.png" on other phones.
    static const char* backgroundImageName();

    [[nodiscard]] bool init() override;
};
