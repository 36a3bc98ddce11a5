#pragma once

#include "engine/nodes/VLScene.h"
#include "platform/core/RefPtr.h"

class OptionsLayer;

// The options screen, reached from the title menu's Extra and back from the credits race. Its layer is made
// when the scene is entered.
class SceneOptions : public VLScene {
public:
    // A new, autoreleased scene; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
    [[nodiscard]] bool init() override;
    // Quiets the last screen's effects, then builds the layer (once).
    void onEnter() override;
    void load();
    // Straight back to the title menu, with no fade.
    void androidBackButton();

    OptionsLayer* optionsLayer() const { return mOptionsLayer.get(); }

private:
    RefPtr<OptionsLayer> mOptionsLayer;
};
