/*
 * Wipes between scenes by showing a one-time picture of one of them through a progress timer.
 * onEnter lets setupTransition choose the scene and the percentage range, draws that scene into a
 * render texture and asks the virtual factory for a timer over it. An action then runs the
 * percentage and finishes the transition, and onExit removes the timer. Subclasses vary the range
 * and the timer's shape and leave onEnter alone.
 */
#include "engine/nodes/VLTransitionProgress.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLProgressTimer.h"
#include "engine/nodes/VLProgressTo.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionSupport.h"
#include "platform/core/Log.h"

VLTransitionProgress* VLTransitionProgress::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionProgress>(duration, scene);
}

void VLTransitionProgress::sceneOrder() {
    setInSceneOnTop(false);
}

// The default range of 100 to 0 wipes the outgoing picture away. An override must set all three
// fields, since onEnter reads them right afterwards.
void VLTransitionProgress::setupTransition() {
    _sceneToBeModified = outScene();
    _from = 100;
    _to = 0;
}

VLProgressTimer* VLTransitionProgress::progressTimerNodeWithRenderTexture(VLRenderTexture*) {
    return nullptr;
}

VLProgressTimer* VLTransitionProgress::makeTimer(VLRenderTexture* texture) {
    VLProgressTimer* node = VLProgressTimer::progressWithSprite(texture->sprite());
    // A GL render texture holds its rows bottom up, so without the flip the picture would stand on
    // its head.
    node->sprite()->setFlipY(true);
    const CGSize size = VLDirector::sharedDirector()->winSize();
    node->setPosition({size.width / 2, size.height / 2});
    node->setAnchorPoint({0.5f, 0.5f});
    return node;
}

void VLTransitionProgress::onEnter() {
    VLTransitionScene::onEnter();
    // Has to come before the drawing, which visits the scene chosen here.
    setupTransition();
    const CGSize size = VLDirector::sharedDirector()->winSize();
    // The casts drop any fraction of a point. A null result skips the drawing and leads to the
    // early end below.
    VLRenderTexture* texture = VLRenderTexture::renderTextureWithWidth(int(size.width), int(size.height));
    VLProgressTimer* node = nullptr;
    if (texture) {
        texture->sprite()->setAnchorPoint({0.5f, 0.5f});
        texture->setPosition({size.width / 2, size.height / 2});
        texture->setAnchorPoint({0.5f, 0.5f});
        // Opaque black behind the scene, so that parts it does not paint are black in the picture
        // instead of see-through.
        texture->clear(0, 0, 0, 1);
        texture->begin();
        if (_sceneToBeModified)
            _sceneToBeModified->visit();
        texture->end();
        // The swap must wait until the outgoing scene has been drawn. From then on its picture
        // stands in for it, and the live incoming scene appears wherever the picture is wiped
        // away. When the incoming scene is the one pictured, the outgoing one has to stay visible
        // beneath, so nothing is swapped here.
        if (_sceneToBeModified && _sceneToBeModified == outScene())
            hideOutShowIn();
        node = progressTimerNodeWithRenderTexture(texture);
    }
    if (!node) {
        // Nothing to wipe with (the base class, or no texture): end at once rather than hang with touches
        // off.
        platform::Log::warning("VLTransitionProgress: no progress timer; the transition ends at once");
        hideOutShowIn();
        // Finishes within onEnter itself, so the return must follow: there is no node to run an
        // action on or to add.
        finish();
        return;
    }
    node->runAction(VLSequence::actions(
        {VLProgressFromTo::actionWithDuration(duration(), _from, _to), vlTransitionFinish(this)}));
    // Above the scenes, and tagged so that onExit can find it.
    addChild(node, 2, kSceneRadial);
}

void VLTransitionProgress::onExit() {
    removeChildByTag(kSceneRadial, true);
    VLTransitionScene::onExit();
}

VLTransitionProgressRadialCCW* VLTransitionProgressRadialCCW::transitionWithDuration(float duration,
                                                                                     VLScene* scene) {
    return create<VLTransitionProgressRadialCCW>(duration, scene);
}

// The percentage of 100 equals the start of the inherited range, so the whole picture shows before
// the action's first step. The other variants also preset their starting value.
VLProgressTimer* VLTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(VLRenderTexture* texture) {
    VLProgressTimer* node = makeTimer(texture);
    node->setType(VLProgressTimer::kVLProgressTimerTypeRadial);
    node->setReverseDirection(false);
    node->setPercentage(100);
    return node;
}

VLTransitionProgressRadialCW* VLTransitionProgressRadialCW::transitionWithDuration(float duration,
                                                                                   VLScene* scene) {
    return create<VLTransitionProgressRadialCW>(duration, scene);
}

VLProgressTimer* VLTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(VLRenderTexture* texture) {
    VLProgressTimer* node = makeTimer(texture);
    node->setType(VLProgressTimer::kVLProgressTimerTypeRadial);
    // The reversed direction is the only difference from the counter-clockwise timer.
    node->setReverseDirection(true);
    node->setPercentage(100);
    return node;
}

VLTransitionProgressHorizontal* VLTransitionProgressHorizontal::transitionWithDuration(float duration,
                                                                                       VLScene* scene) {
    return create<VLTransitionProgressHorizontal>(duration, scene);
}

VLProgressTimer*
VLTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(VLRenderTexture* texture) {
    VLProgressTimer* node = makeTimer(texture);
    node->setType(VLProgressTimer::kVLProgressTimerTypeBar);
    // The midpoint fixes the right edge and the change rate lets only the width vary: at 25
    // percent the right quarter of the picture is left.
    node->setMidpoint({1, 0});
    node->setBarChangeRate({1, 0});
    node->setPercentage(100);
    return node;
}

VLTransitionProgressVertical* VLTransitionProgressVertical::transitionWithDuration(float duration,
                                                                                   VLScene* scene) {
    return create<VLTransitionProgressVertical>(duration, scene);
}

VLProgressTimer* VLTransitionProgressVertical::progressTimerNodeWithRenderTexture(VLRenderTexture* texture) {
    VLProgressTimer* node = makeTimer(texture);
    node->setType(VLProgressTimer::kVLProgressTimerTypeBar);
    // Fixed at the bottom edge with only the height changing: at 50 percent the lower half is
    // left.
    node->setMidpoint({0, 0});
    node->setBarChangeRate({0, 1});
    node->setPercentage(100);
    return node;
}

VLTransitionProgressInOut* VLTransitionProgressInOut::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionProgressInOut>(duration, scene);
}

void VLTransitionProgressInOut::sceneOrder() {
    setInSceneOnTop(false);
}

// Pictures the incoming scene and runs upwards, so the picture grows over the outgoing scene,
// which stays live until the transition finishes.
void VLTransitionProgressInOut::setupTransition() {
    _sceneToBeModified = inScene();
    _from = 0;
    _to = 100;
}

VLProgressTimer* VLTransitionProgressInOut::progressTimerNodeWithRenderTexture(VLRenderTexture* texture) {
    VLProgressTimer* node = makeTimer(texture);
    node->setType(VLProgressTimer::kVLProgressTimerTypeBar);
    node->setMidpoint({0.5f, 0.5f});
    // Both axes change around the centre, so the visible part keeps the window's proportions.
    node->setBarChangeRate({1, 1});
    // Starts empty to match the range of 0 to 100; a full timer would show the incoming scene
    // before the wipe began.
    node->setPercentage(0);
    return node;
}

VLTransitionProgressOutIn* VLTransitionProgressOutIn::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionProgressOutIn>(duration, scene);
}

// The same centred shape as the in-out timer, but starting full, because this class keeps the
// inherited setup: the outgoing picture, from 100 to 0.
VLProgressTimer* VLTransitionProgressOutIn::progressTimerNodeWithRenderTexture(VLRenderTexture* texture) {
    VLProgressTimer* node = makeTimer(texture);
    node->setType(VLProgressTimer::kVLProgressTimerTypeBar);
    node->setMidpoint({0.5f, 0.5f});
    node->setBarChangeRate({1, 1});
    node->setPercentage(100);
    return node;
}
