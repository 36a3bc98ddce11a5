#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "tools/enginedemo/DemoInput.h"

#include <cstddef>

// The splash picture bent, broken and wiped by one grid effect after another: every continuous and tiled
// effect, the amplitude wrappers and a reused grid. A click or a key moves on at once; otherwise the next
// effect starts every few seconds. Each effect's name is shown along the bottom and goes to the log.
class VLLabelBMFont;

class GridsScene : public VLLayer {
public:
    static VLNode* scene();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void vlTouchesBegan(const VLTouchSet& touches, VLEvent* event) override;

private:
    static constexpr float kEffectSeconds = 3.0f;

    void show(std::size_t index);

    RefPtr<VLNode> _stage;
    RefPtr<VLLabelBMFont> _caption;
    std::size_t _index = 0;
    float _shown = 0;
    int _projection = 0;
    DemoKeys _keys;
};
