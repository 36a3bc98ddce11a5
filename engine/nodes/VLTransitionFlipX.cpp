/*
 * Runs the six flip transitions through one helper. Each onEnter calls the base first and then
 * hands runFlip a test orientation, two X angles and a zoom flag, which are the whole difference
 * between the classes. The helper gives each scene its own sequence of the full duration: the
 * outgoing one turns and then waits, the incoming one waits and then turns and finishes the
 * transition.
 */
#include "engine/nodes/VLTransitionFlipX.h"

#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLOrbitCamera.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSpawn.h"
#include "engine/nodes/VLTransitionSupport.h"

namespace {

struct FlipAngles {
    // The orientation for which the incoming scene starts at angle Z 270 and turns by +90.
    std::int32_t testOrientation;
    // Starting X angles of the two orbits. The X delta passed with them is 0, so they tilt the
    // axis of the turn and do not change during it.
    float inAngleX;
    float outAngleX;
};

// Forward, the outgoing scene turns from 0 to 90 and the incoming one from 270 to 360; otherwise
// they go from 0 to -90 and from 90 to 0. Both are edge-on at the halfway point, which hides the
// change from one to the other, and the incoming scene ends facing the viewer.
void runFlip(VLTransitionSceneOriented* t, const FlipAngles& angles, bool zoom) {
    const float d = t->duration();
    // Only equality counts: every orientation other than the test value takes the -90 turn.
    const bool forward = t->orientation() == angles.testOrientation;
    const float inAngleZ = forward ? 270 : 90;
    const float deltaZ = forward ? 90 : -90;
    VLScene* in = t->inScene();
    // Without this the incoming scene would be visible, unturned, during the first half; VLShow
    // brings it back when its turn starts.
    in->setVisible(false);
    VLFiniteTimeAction* inTurn =
        VLOrbitCamera::actionWithDuration(d / 2, 1, 0, inAngleZ, deltaZ, angles.inAngleX, 0);
    VLFiniteTimeAction* outTurn =
        VLOrbitCamera::actionWithDuration(d / 2, 1, 0, 0, deltaZ, angles.outAngleX, 0);
    if (zoom) {
        // Matches the 0.5 scale the outgoing scene has shrunk to at the halfway point, so that the
        // size does not jump there.
        in->setScale(0.5f);
        in->runAction(VLSequence::actions(
            {VLDelayTime::actionWithDuration(d / 2),
             VLSpawn::actions({inTurn, VLScaleTo::actionWithDuration(d / 2, 1.0f), VLShow::action()}),
             vlTransitionFinish(t)}));
        // Wrapping the turn here lets the outgoing sequence below serve both the plain and the
        // zoom flips.
        outTurn = VLSpawn::actions({outTurn, VLScaleTo::actionWithDuration(d / 2, 0.5f)});
    } else {
        in->runAction(VLSequence::actions(
            {VLDelayTime::actionWithDuration(d / 2), VLShow::action(), inTurn, vlTransitionFinish(t)}));
    }
    // The closing delay stretches this sequence to the full duration, equal to the incoming
    // scene's. It does not finish the transition; the incoming sequence does.
    vlRunOnOutScene(
        t, VLSequence::actions({outTurn, VLHide::action(), VLDelayTime::actionWithDuration(d / 2)}), false);
}

} // namespace

VLTransitionFlipX* VLTransitionFlipX::transitionWithDuration(float duration, VLScene* scene,
                                                             std::int32_t orientation) {
    return create<VLTransitionFlipX>(duration, scene, orientation);
}

void VLTransitionFlipX::onEnter() {
    VLTransitionSceneOriented::onEnter();
    runFlip(this, {kVLTransitionOrientationRightOver, 0, 0}, false);
}

VLTransitionFlipY* VLTransitionFlipY::transitionWithDuration(float duration, VLScene* scene,
                                                             std::int32_t orientation) {
    return create<VLTransitionFlipY>(duration, scene, orientation);
}

void VLTransitionFlipY::onEnter() {
    VLTransitionSceneOriented::onEnter();
    // An X angle of 90 for both scenes turns them over vertically instead of sideways.
    runFlip(this, {kVLTransitionOrientationUpOver, 90, 90}, false);
}

VLTransitionFlipAngular* VLTransitionFlipAngular::transitionWithDuration(float duration, VLScene* scene,
                                                                         std::int32_t orientation) {
    return create<VLTransitionFlipAngular>(duration, scene, orientation);
}

void VLTransitionFlipAngular::onEnter() {
    VLTransitionSceneOriented::onEnter();
    // Opposite tilts for the two scenes give the diagonal flip.
    runFlip(this, {kVLTransitionOrientationRightOver, -45, 45}, false);
}

VLTransitionZoomFlipX* VLTransitionZoomFlipX::transitionWithDuration(float duration, VLScene* scene,
                                                                     std::int32_t orientation) {
    return create<VLTransitionZoomFlipX>(duration, scene, orientation);
}

void VLTransitionZoomFlipX::onEnter() {
    VLTransitionSceneOriented::onEnter();
    runFlip(this, {kVLTransitionOrientationRightOver, 0, 0}, true);
}

VLTransitionZoomFlipY* VLTransitionZoomFlipY::transitionWithDuration(float duration, VLScene* scene,
                                                                     std::int32_t orientation) {
    return create<VLTransitionZoomFlipY>(duration, scene, orientation);
}

void VLTransitionZoomFlipY::onEnter() {
    VLTransitionSceneOriented::onEnter();
    runFlip(this, {kVLTransitionOrientationUpOver, 90, 90}, true);
}

VLTransitionZoomFlipAngular* VLTransitionZoomFlipAngular::transitionWithDuration(float duration,
                                                                                 VLScene* scene,
                                                                                 std::int32_t orientation) {
    return create<VLTransitionZoomFlipAngular>(duration, scene, orientation);
}

void VLTransitionZoomFlipAngular::onEnter() {
    VLTransitionSceneOriented::onEnter();
    // Turns the same way for orientation 0 as the plain angular flip does for 1.
    runFlip(this, {0, -45, 45}, true);
}
