#pragma once

#include "engine/nodes/VLTransitionScene.h"

// Fades a still picture of the outgoing scene away over a still picture of the incoming one. Only the two
// pictures are drawn while it runs, not the live scenes.
class VLTransitionCrossFade : public VLTransitionScene {
public:
    static constexpr int kSceneFade = static_cast<int>(0xFADEFADEu);

    [[nodiscard]] static VLTransitionCrossFade* transitionWithDuration(float duration, VLScene* scene);
    void draw() override {}
    void onEnter() override;
    void onExit() override;
};
