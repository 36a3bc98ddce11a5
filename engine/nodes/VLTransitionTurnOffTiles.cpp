/*
 * Scene changes made with grid effects, in two schemes. The tile effects run on the outgoing
 * scene, drawn on top, and uncover the incoming one beneath. The split effects run on the
 * transition itself and swap the scenes halfway. In both, the effect passes through
 * easeActionWithAction() and is followed by finish() and the stop-grid action, and variants
 * override only the method that makes the effect.
 */
#include "engine/nodes/VLTransitionTurnOffTiles.h"

#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLFadeOutTRTiles.h"
#include "engine/actions/VLSplitRows.h"
#include "engine/actions/VLStopGrid.h"
#include "engine/actions/VLTurnOffTiles.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLTransitionSupport.h"

#include <cmath>

CGSize VLTransitionTurnOffTiles::tilesGridSize() {
    const CGSize s = VLDirector::sharedDirector()->winSize();
    // A 480 x 320 window gives floor(12 * 480 / 320) = 18 columns, and 320 x 480 gives 8. The test
    // keeps a zero height out of the division.
    const float x = s.height > 0 ? std::floor(12 * s.width / s.height) : 12;
    return {x, 12};
}

// ---- Turn off tiles

VLTransitionTurnOffTiles* VLTransitionTurnOffTiles::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionTurnOffTiles>(duration, scene);
}

void VLTransitionTurnOffTiles::sceneOrder() {
    // Makes draw() visit the incoming scene first, so that it shows wherever a tile has gone.
    setInSceneOnTop(false);
}

void VLTransitionTurnOffTiles::onEnter() {
    VLTransitionScene::onEnter();
    VLActionInterval* toff = VLTurnOffTiles::actionWithDuration(duration(), tilesGridSize());
    // finish() can precede the stop-grid action because it only schedules the hand-over and does
    // not replace the scene at once.
    vlRunOnOutScene(
        this,
        VLSequence::actions({easeActionWithAction(toff), vlTransitionFinish(this), VLStopGrid::action()}),
        true);
}

// ---- Fade tiles

VLTransitionFadeTR* VLTransitionFadeTR::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionFadeTR>(duration, scene);
}

void VLTransitionFadeTR::sceneOrder() {
    setInSceneOnTop(false);
}

void VLTransitionFadeTR::onEnter() {
    VLTransitionScene::onEnter();
    // A virtual call: the derived fades supply their own effect here and inherit the drawing
    // order, easing and ending.
    VLActionInterval* fade = actionWithSize(VLTransitionTurnOffTiles::tilesGridSize());
    vlRunOnOutScene(
        this,
        VLSequence::actions({easeActionWithAction(fade), vlTransitionFinish(this), VLStopGrid::action()}),
        true);
}

VLActionInterval* VLTransitionFadeTR::actionWithSize(CGSize size) {
    return VLFadeOutTRTiles::actionWithDuration(duration(), size);
}

VLTransitionFadeBL* VLTransitionFadeBL::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionFadeBL>(duration, scene);
}

VLActionInterval* VLTransitionFadeBL::actionWithSize(CGSize size) {
    return VLFadeOutBLTiles::actionWithDuration(duration(), size);
}

VLTransitionFadeUp* VLTransitionFadeUp::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionFadeUp>(duration, scene);
}

VLActionInterval* VLTransitionFadeUp::actionWithSize(CGSize size) {
    return VLFadeOutUpTiles::actionWithDuration(duration(), size);
}

VLTransitionFadeDown* VLTransitionFadeDown::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionFadeDown>(duration, scene);
}

VLActionInterval* VLTransitionFadeDown::actionWithSize(CGSize size) {
    return VLFadeOutDownTiles::actionWithDuration(duration(), size);
}

// ---- Split

VLTransitionSplitCols* VLTransitionSplitCols::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionSplitCols>(duration, scene);
}

VLActionInterval* VLTransitionSplitCols::action() {
    return VLSplitCols::actionWithDuration(duration() / 2, 3);
}

VLActionInterval* VLTransitionSplitCols::easeActionWithAction(VLActionInterval* action) {
    return VLEaseInOut::actionWithAction(action, 3.0f);
}

void VLTransitionSplitCols::onEnter() {
    VLTransitionScene::onEnter();
    // The incoming scene is drawn on top in this order, so it would cover the outgoing one if it
    // were visible before the swap.
    inScene()->setVisible(false);
    VLActionInterval* split = action();
    // The easing later wraps both halves and the swap as one action, so it shapes the whole run
    // and not each half.
    auto* there = static_cast<VLActionInterval*>(
        VLSequence::actions({split, vlTransitionHideOutShowIn(this), split->reverse()}));
    // Run on the transition, so finish() is reached even without an outgoing scene and no
    // substitute wait is needed.
    runAction(
        VLSequence::actions({easeActionWithAction(there), vlTransitionFinish(this), VLStopGrid::action()}));
}

VLTransitionSplitRows* VLTransitionSplitRows::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionSplitRows>(duration, scene);
}

VLActionInterval* VLTransitionSplitRows::action() {
    // Half the duration, as for columns, because the inherited onEnter() plays the split forwards
    // and then reversed: 0.5 s + 0.5 s for a duration of 1.
    return VLSplitRows::actionWithDuration(duration() / 2, 3);
}
