/*
 * Scene changes built from scale, rotate and jump actions. Each onEnter() lets the base enter the
 * scenes, sets their starting scale and anchor, then gives each scene its own sequence. The
 * sequences are tied together only by their lengths, so the one that ends in finish() must add up
 * to the full duration. finish() then puts position, scale and rotation back to rest, which is why
 * the outgoing scene may be left tiny or off to the side.
 */
#include "engine/nodes/VLTransitionRotoZoom.h"

#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLJumpBy.h"
#include "engine/actions/VLRotateBy.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSpawn.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLTransitionSupport.h"

VLTransitionRotoZoom* VLTransitionRotoZoom::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionRotoZoom>(duration, scene);
}

void VLTransitionRotoZoom::onEnter() {
    VLTransitionScene::onEnter();
    const float d = duration();
    VLScene* in = inScene();
    VLScene* out = outScene();
    in->setScale(0.001f);
    in->setAnchorPoint({0.5f, 0.5f});
    if (out) {
        out->setScale(1);
        out->setAnchorPoint({0.5f, 0.5f});
    }
    // The trailing wait matters once reversed: the incoming scene first waits d / 2, then spins
    // back while growing from 0.001 to 1. With d = 2, the outgoing scene makes its two turns in
    // the first second and the incoming one in the next.
    auto* spin = static_cast<VLFiniteTimeAction*>(
        VLSequence::actions({VLSpawn::actions({VLScaleBy::actionWithDuration(d / 2, 0.001f),
                                               VLRotateBy::actionWithDuration(d / 2, 720)}),
                             VLDelayTime::actionWithDuration(d / 2)}));
    vlRunOnOutScene(this, spin, false);
    in->runAction(VLSequence::actions({spin->reverse(), vlTransitionFinish(this)}));
}

VLTransitionJumpZoom* VLTransitionJumpZoom::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionJumpZoom>(duration, scene);
}

void VLTransitionJumpZoom::onEnter() {
    VLTransitionScene::onEnter();
    const float d = duration();
    const CGSize s = VLDirector::sharedDirector()->winSize();
    VLScene* in = inScene();
    in->setScale(0.5f);
    // One window width to the right, so that the jump by -s.width lands at x = 0.
    in->setPosition({s.width, 0});
    in->setAnchorPoint({0.5f, 0.5f});
    if (VLScene* out = outScene())
        out->setAnchorPoint({0.5f, 0.5f});
    // One jump for each scene: the two uses follow each other, so each gets its own instance.
    auto jump = [&]() { return VLJumpBy::actionWithDuration(d / 4, {-s.width, 0}, s.width / 4, 2); };
    vlRunOnOutScene(this, VLSequence::actions({VLScaleTo::actionWithDuration(d / 4, 0.5f), jump()}), false);
    // The wait covers the outgoing scene's shrink and jump, d / 4 each. With d = 2, the incoming
    // scene starts at 1 s, lands at 1.5 s and is full size at 2 s.
    in->runAction(
        VLSequence::actions({VLDelayTime::actionWithDuration(d / 2), jump(),
                             VLScaleTo::actionWithDuration(d / 4, 1.0f), vlTransitionFinish(this)}));
}

VLTransitionShrinkGrow* VLTransitionShrinkGrow::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionShrinkGrow>(duration, scene);
}

VLActionInterval* VLTransitionShrinkGrow::easeActionWithAction(VLActionInterval* action) {
    return VLEaseOut::actionWithAction(action, 2.0f);
}

void VLTransitionShrinkGrow::onEnter() {
    VLTransitionScene::onEnter();
    const float d = duration();
    VLScene* in = inScene();
    in->setScale(0.001f);
    in->setAnchorPoint({2.0f / 3.0f, 0.5f});
    if (VLScene* out = outScene()) {
        out->setScale(1);
        out->setAnchorPoint({1.0f / 3.0f, 0.5f});
    }
    // Here the outgoing scene carries finish(), hence true: without that scene, the transition
    // itself waits d and finishes while the incoming one still grows.
    vlRunOnOutScene(this,
                    VLSequence::actions({easeActionWithAction(VLScaleTo::actionWithDuration(d, 0.01f)),
                                         vlTransitionFinish(this)}),
                    true);
    in->runAction(easeActionWithAction(VLScaleTo::actionWithDuration(d, 1.0f)));
}
