#pragma once

#include "engine/nodes/VLScene.h"
#include "platform/core/RefPtr.h"

class ProfileLayer;

// The profile screen, reached from the title menu's floppy disk: the three save slots. Its layer is made
// when the scene is entered.
class SceneProfile : public VLScene {
public:
    // A new, autoreleased scene; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
    [[nodiscard]] bool init() override;
    void onEnter() override;
    // Builds the layer, once.
    void load();
    // Straight to the options, with no fade.
    void androidBackButton();

    ProfileLayer* profileLayer() const { return mProfileLayer.get(); }

private:
    RefPtr<ProfileLayer> mProfileLayer;
};
