#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLTransitionScene.h"

// Covers the outgoing scene with a colour during the first half, swaps the scenes under it, and uncovers
// the incoming scene during the second half. The only transition the game uses.
class VLTransitionFade : public VLTransitionScene {
public:
    // The colour layer's tag: that bit pattern as a signed 32-bit integer.
    static constexpr int kSceneFade = static_cast<int>(0xFADEFADEu);

    [[nodiscard]] static VLTransitionFade* transitionWithDuration(float duration, VLScene* scene,
                                                                  vlColor3B color);
    // Through black.
    [[nodiscard]] static VLTransitionFade* transitionWithDuration(float duration, VLScene* scene);

    [[nodiscard]] bool initWithDuration(float duration, VLScene* scene) override;
    [[nodiscard]] virtual bool initWithDuration(float duration, VLScene* scene, vlColor3B color);

    // r, g, b as given; a is always 0.
    vlColor4B color() const { return _color; }

    void onEnter() override;
    void onExit() override;

private:
    vlColor4B _color;
};
