#pragma once

#include "engine/nodes/VLTransitionEaseScene.h"
#include "engine/nodes/VLTransitionScene.h"

// Spins the outgoing scene away small and the incoming one back in.
class VLTransitionRotoZoom : public VLTransitionScene {
public:
    [[nodiscard]] static VLTransitionRotoZoom* transitionWithDuration(float duration, VLScene* scene);
    void onEnter() override;
};

// The outgoing scene shrinks and jumps away; the incoming one jumps in and grows.
class VLTransitionJumpZoom : public VLTransitionScene {
public:
    [[nodiscard]] static VLTransitionJumpZoom* transitionWithDuration(float duration, VLScene* scene);
    void onEnter() override;
};

// The shrinking outgoing scene makes way for the growing incoming one.
class VLTransitionShrinkGrow : public VLTransitionScene, public VLTransitionEaseScene {
public:
    [[nodiscard]] static VLTransitionShrinkGrow* transitionWithDuration(float duration, VLScene* scene);
    void onEnter() override;
    VLActionInterval* easeActionWithAction(VLActionInterval* action) override;
};
