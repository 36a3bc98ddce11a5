#pragma once

#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLScene.h"
#include "tools/enginedemo/DemoInput.h"

#include <cstddef>
#include <string>

// Every scene transition, one after another, between two pictures: the splash art and a harbour at dusk
// drawn by the tile-map atlas from a TGA map. A click or a key starts the next transition at once; otherwise
// it starts shortly after the last one has ended. Each transition's name is shown along the bottom of both
// pages while it runs, and goes to the log.
class TransitionsScene : public VLScene {
public:
    explicit TransitionsScene(std::size_t index) : _index(index) {}
    static VLNode* scene();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void update(float dt) override;
    // Replaces this page by the next one through the next transition; once per page.
    void next();
    void setCaption(const std::string& text);

private:
    static constexpr float kHoldSeconds = 0.4f;
    static constexpr float kTransitionSeconds = 1.2f;

    std::size_t _index;
    RefPtr<VLLabelBMFont> _caption;
    float _shown = 0;
    bool _leaving = false;
    DemoKeys _keys;
};
