/*
 * Declares six sibling flips, each derived directly from the oriented transition and made of a
 * factory and an onEnter. The orientation given to the factory decides the direction of the turn
 * when onEnter starts it.
 */
#pragma once

#include "engine/nodes/VLTransitionSceneOriented.h"

// The flips turn the outgoing scene away on an orbiting camera for the first half and the incoming one in
// for the second. The zoom flips also shrink the outgoing scene and grow the incoming one.
class VLTransitionFlipX : public VLTransitionSceneOriented {
public:
    [[nodiscard]] static VLTransitionFlipX* transitionWithDuration(float duration, VLScene* scene,
                                                                   std::int32_t orientation);
    void onEnter() override;
};

// Turns by +90 for the up-over orientation and by -90 for any other value.
class VLTransitionFlipY : public VLTransitionSceneOriented {
public:
    [[nodiscard]] static VLTransitionFlipY* transitionWithDuration(float duration, VLScene* scene,
                                                                   std::int32_t orientation);
    void onEnter() override;
};

// The outgoing scene is tilted by 45 and the incoming one by -45, while the turn itself is chosen
// as in the X flip.
class VLTransitionFlipAngular : public VLTransitionSceneOriented {
public:
    [[nodiscard]] static VLTransitionFlipAngular* transitionWithDuration(float duration, VLScene* scene,
                                                                         std::int32_t orientation);
    void onEnter() override;
};

// Uses the angles of the plain X flip; the outgoing scene shrinks to half size and the incoming
// one grows from half to full.
class VLTransitionZoomFlipX : public VLTransitionSceneOriented {
public:
    [[nodiscard]] static VLTransitionZoomFlipX* transitionWithDuration(float duration, VLScene* scene,
                                                                       std::int32_t orientation);
    void onEnter() override;
};

class VLTransitionZoomFlipY : public VLTransitionSceneOriented {
public:
    [[nodiscard]] static VLTransitionZoomFlipY* transitionWithDuration(float duration, VLScene* scene,
                                                                       std::int32_t orientation);
    void onEnter() override;
};

// Takes the +90 turn for orientation 0 and the -90 turn for any other, so an orientation does not
// carry over unchanged from the plain angular flip.
class VLTransitionZoomFlipAngular : public VLTransitionSceneOriented {
public:
    [[nodiscard]] static VLTransitionZoomFlipAngular* transitionWithDuration(float duration, VLScene* scene,
                                                                             std::int32_t orientation);
    void onEnter() override;
};
