#pragma once

#include "engine/nodes/VLTransitionScene.h"

class VLProgressTimer;
class VLRenderTexture;

// Wipes one scene over the other with a progress timer: the scene to be wiped is drawn once into a render
// texture, whose sprite the timer shows while a progress action runs its percentage. The variants choose
// the timer's shape; the base builds none and ends at once.
class VLTransitionProgress : public VLTransitionScene {
public:
    // The timer's tag among the transition's children.
    static constexpr int kSceneRadial = 0xC001;

    [[nodiscard]] static VLTransitionProgress* transitionWithDuration(float duration, VLScene* scene);

    void onEnter() override;
    void onExit() override;

    // The timer over the texture's sprite; null in the base.
    virtual VLProgressTimer* progressTimerNodeWithRenderTexture(VLRenderTexture* texture);

protected:
    void sceneOrder() override;
    virtual void setupTransition();
    // A timer on the texture's flipped sprite, in the middle of the window.
    [[nodiscard]] static VLProgressTimer* makeTimer(VLRenderTexture* texture);

    float _to = 0;
    float _from = 0;
    // One of the two scenes, held by the transition's own fields.
    VLScene* _sceneToBeModified = nullptr;
};

// A pie of the outgoing scene sweeping away counter-clockwise.
class VLTransitionProgressRadialCCW : public VLTransitionProgress {
public:
    [[nodiscard]] static VLTransitionProgressRadialCCW* transitionWithDuration(float duration,
                                                                               VLScene* scene);
    VLProgressTimer* progressTimerNodeWithRenderTexture(VLRenderTexture* texture) override;
};

// A pie sweeping away clockwise.
class VLTransitionProgressRadialCW : public VLTransitionProgress {
public:
    [[nodiscard]] static VLTransitionProgressRadialCW* transitionWithDuration(float duration, VLScene* scene);
    VLProgressTimer* progressTimerNodeWithRenderTexture(VLRenderTexture* texture) override;
};

// A bar shrinking towards the right.
class VLTransitionProgressHorizontal : public VLTransitionProgress {
public:
    [[nodiscard]] static VLTransitionProgressHorizontal* transitionWithDuration(float duration,
                                                                                VLScene* scene);
    VLProgressTimer* progressTimerNodeWithRenderTexture(VLRenderTexture* texture) override;
};

// A bar shrinking downwards.
class VLTransitionProgressVertical : public VLTransitionProgress {
public:
    [[nodiscard]] static VLTransitionProgressVertical* transitionWithDuration(float duration, VLScene* scene);
    VLProgressTimer* progressTimerNodeWithRenderTexture(VLRenderTexture* texture) override;
};

// The incoming scene's picture grows from the middle over the outgoing scene.
class VLTransitionProgressInOut : public VLTransitionProgress {
public:
    [[nodiscard]] static VLTransitionProgressInOut* transitionWithDuration(float duration, VLScene* scene);
    VLProgressTimer* progressTimerNodeWithRenderTexture(VLRenderTexture* texture) override;

protected:
    void sceneOrder() override;
    void setupTransition() override;
};

// The outgoing scene's picture shrinks into the middle.
class VLTransitionProgressOutIn : public VLTransitionProgress {
public:
    [[nodiscard]] static VLTransitionProgressOutIn* transitionWithDuration(float duration, VLScene* scene);
    VLProgressTimer* progressTimerNodeWithRenderTexture(VLRenderTexture* texture) override;
};
