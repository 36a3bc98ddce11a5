#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <vector>

class VLLabelBMFont;
class VLScene;
class VLSprite;
class ZozazTmxObject;

// The lab's boat viewer: one pixel boat shown large, as the race damages and mends it. A click on the boat
// knocks pixels off there (a 3 x 3 area, up to 9 pixels), the buttons repair a quarter (animated), reset,
// revive and explode it, the texture the boat bakes into stands beside it, and a label counts the pixels in
// place against the whole.
class BoatViewerLayer : public VLLayer {
public:
    static constexpr int kDamageSize = 3;
    static constexpr int kDamageCount = 9;

    // "NAME" of a boat map ("cigarboat" for "cigarboat.tmx"). False with `error` set otherwise.
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);
    // Autoreleased, with the layer in it; null when the boat cannot be built.
    [[nodiscard]] static VLScene* scene();

    BoatViewerLayer();
    ~BoatViewerLayer() override;
    [[nodiscard]] bool init() override;
    void update(float dt) override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    unsigned touchPhases() const override { return 0; }

private:
    void buildButtons();
    void bake();
    void showCount();

    RefPtr<ZozazTmxObject> _boat;
    RefPtr<VLSprite> _baked;
    std::string _name;
    VLLabelBMFont* _title = nullptr; // children of this layer
    VLLabelBMFont* _count = nullptr;
};
