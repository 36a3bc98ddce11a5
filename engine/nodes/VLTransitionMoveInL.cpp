/*
 * Moves scenes across the window in two families. In the move-ins only the incoming scene travels,
 * while in the slides both scenes travel by the same distance. Each family has one onEnter, which
 * places the incoming scene through initScenes, then takes the movement from action and eases it;
 * the variants for the other sides override these steps and not onEnter.
 */
#include "engine/nodes/VLTransitionMoveInL.h"

#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLTransitionSupport.h"

namespace {

// The slides move by the screen less half a point, so that the scenes overlap and no seam shows.
constexpr float kSlideOverlap = 0.5f;

CGSize winSize() {
    return VLDirector::sharedDirector()->winSize();
}

} // namespace

// ---- Move in

VLTransitionMoveInL* VLTransitionMoveInL::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionMoveInL>(duration, scene);
}

// The placing must come before the action starts, because the move runs from wherever the scene
// then stands.
void VLTransitionMoveInL::onEnter() {
    VLTransitionScene::onEnter();
    initScenes();
    inScene()->runAction(VLSequence::actions({easeActionWithAction(action()), vlTransitionFinish(this)}));
}

// An absolute target, so the variants for the other sides need only a different starting place: on
// a window 480 wide the scene goes from -480 to 0 here and from 480 to 0 from the right.
VLActionInterval* VLTransitionMoveInL::action() {
    return VLMoveTo::actionWithDuration(duration(), {0, 0});
}

// Easing out makes the scene start fast and slow down as it arrives.
VLActionInterval* VLTransitionMoveInL::easeActionWithAction(VLActionInterval* action) {
    return VLEaseOut::actionWithAction(action, 2.0f);
}

void VLTransitionMoveInL::initScenes() {
    inScene()->setPosition({-winSize().width, 0});
}

VLTransitionMoveInR* VLTransitionMoveInR::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionMoveInR>(duration, scene);
}

void VLTransitionMoveInR::initScenes() {
    inScene()->setPosition({winSize().width, 0});
}

VLTransitionMoveInT* VLTransitionMoveInT::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionMoveInT>(duration, scene);
}

// Y grows upwards, so a positive height is above the window and the bottom variant uses the
// negative one.
void VLTransitionMoveInT::initScenes() {
    inScene()->setPosition({0, winSize().height});
}

VLTransitionMoveInB* VLTransitionMoveInB::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionMoveInB>(duration, scene);
}

void VLTransitionMoveInB::initScenes() {
    inScene()->setPosition({0, -winSize().height});
}

// ---- Slide in

VLTransitionSlideInL* VLTransitionSlideInL::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionSlideInL>(duration, scene);
}

// Decides which scene is drawn over the other in the half-point overlap. Left and top put the
// outgoing scene above, right and bottom the incoming one.
void VLTransitionSlideInL::sceneOrder() {
    setInSceneOnTop(false);
}

void VLTransitionSlideInL::onEnter() {
    VLTransitionScene::onEnter();
    initScenes();
    // Two separate actions, since each running action keeps the state of its own target.
    VLActionInterval* in = action();
    VLActionInterval* out = action();
    // The incoming scene's move is started first so that, in the last frame, it ends before the outgoing
    // scene's finish puts the scenes at rest.
    inScene()->runAction(easeActionWithAction(in));
    vlRunOnOutScene(this, VLSequence::actions({easeActionWithAction(out), vlTransitionFinish(this)}), true);
}

VLActionInterval* VLTransitionSlideInL::easeActionWithAction(VLActionInterval* action) {
    return VLEaseOut::actionWithAction(action, 2.0f);
}

// A relative move, so the same distance serves both scenes. On a window 480 wide it is 479.5: the
// incoming scene goes from -479.5 to 0 and the outgoing one from 0 to 479.5.
VLActionInterval* VLTransitionSlideInL::action() {
    return VLMoveBy::actionWithDuration(duration(), {winSize().width - kSlideOverlap, 0});
}

// Must be the exact opposite of the distance in action, or the incoming scene would not come to
// rest at 0. Each variant overrides the two as a pair.
void VLTransitionSlideInL::initScenes() {
    inScene()->setPosition({-(winSize().width - kSlideOverlap), 0});
}

VLTransitionSlideInR* VLTransitionSlideInR::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionSlideInR>(duration, scene);
}

void VLTransitionSlideInR::sceneOrder() {
    setInSceneOnTop(true);
}

// Negative, so both scenes travel left: from 479.5 to 0 and from 0 to -479.5 on a window 480 wide.
VLActionInterval* VLTransitionSlideInR::action() {
    return VLMoveBy::actionWithDuration(duration(), {-(winSize().width - kSlideOverlap), 0});
}

void VLTransitionSlideInR::initScenes() {
    inScene()->setPosition({winSize().width - kSlideOverlap, 0});
}

VLTransitionSlideInT* VLTransitionSlideInT::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionSlideInT>(duration, scene);
}

void VLTransitionSlideInT::sceneOrder() {
    setInSceneOnTop(false);
}

// Downwards: with a height of 320 the incoming scene drops from 319.5 to 0 while the outgoing one
// sinks to -319.5.
VLActionInterval* VLTransitionSlideInT::action() {
    return VLMoveBy::actionWithDuration(duration(), {0, -(winSize().height - kSlideOverlap)});
}

void VLTransitionSlideInT::initScenes() {
    inScene()->setPosition({0, winSize().height - kSlideOverlap});
}

VLTransitionSlideInB* VLTransitionSlideInB::transitionWithDuration(float duration, VLScene* scene) {
    return create<VLTransitionSlideInB>(duration, scene);
}

void VLTransitionSlideInB::sceneOrder() {
    setInSceneOnTop(true);
}

// Upwards, the mirror of the top variant.
VLActionInterval* VLTransitionSlideInB::action() {
    return VLMoveBy::actionWithDuration(duration(), {0, winSize().height - kSlideOverlap});
}

void VLTransitionSlideInB::initScenes() {
    inScene()->setPosition({0, -(winSize().height - kSlideOverlap)});
}
