/*
 * Runs two actions in parallel by giving both the same progress. That only works when both last
 * equally long, so the constructor pads the shorter one with a delay. Lists are folded into nested
 * pairs through actionOne, and starting, stopping and updating go to both halves.
 */
#include "engine/actions/VLSpawn.h"

#include "engine/actions/VLActionCopy.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/base/VLArray.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <vector>

// Both pointers are read at once for their durations, so they must not be null; actionOne checks
// that. With 2 and 5 seconds, the first becomes a sequence of itself and a 3 second delay, and the
// spawn lasts 5.
VLSpawn::VLSpawn(VLFiniteTimeAction* one, VLFiniteTimeAction* two)
    : VLActionInterval(std::max(one->duration(), two->duration())), _one(one), _two(two) {
    const float d1 = one->duration();
    const float d2 = two->duration();
    if (d1 > d2)
        _two = RefPtr<VLSequence>::make(two, RefPtr<VLDelayTime>::make(d1 - d2).get());
    else if (d1 < d2)
        _one = RefPtr<VLSequence>::make(one, RefPtr<VLDelayTime>::make(d2 - d1).get());
}

VLSpawn* VLSpawn::actionOne(VLFiniteTimeAction* one, VLFiniteTimeAction* two) {
    if (!one || !two) {
        platform::Log::warning("VLSpawn: a spawn needs two actions");
        return nullptr;
    }
    return newAutoreleased<VLSpawn>(one, two);
}

VLFiniteTimeAction* VLSpawn::actions(std::initializer_list<VLFiniteTimeAction*> actions) {
    return vlPairUp(actions, &VLSpawn::actionOne);
}

VLFiniteTimeAction* VLSpawn::actionWithArray(const VLArray* actions) {
    return vlPairUp(vlFiniteTimeActions(actions), &VLSpawn::actionOne);
}

RefPtr<VLAction> VLSpawn::copy() const {
    // The parts copied here already include their padding.
    return RefPtr<VLSpawn>::make(vlCopyFiniteTimeAction(_one.get()).get(),
                                 vlCopyFiniteTimeAction(_two.get()).get());
}

void VLSpawn::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void VLSpawn::stop() {
    _one->stop();
    _two->stop();
    VLActionInterval::stop();
}

void VLSpawn::update(float t) {
    _one->update(t);
    _two->update(t);
}

VLSpawn* VLSpawn::reverse() const {
    VLFiniteTimeAction* oneReverse = _one->reverse();
    // The padding is reversed along with its action, so the pause comes first: a 2 second action
    // beside a 5 second one waits 3 seconds and both end together.
    VLFiniteTimeAction* twoReverse = _two->reverse();
    if (!oneReverse || !twoReverse)
        return nullptr;
    return newAutoreleased<VLSpawn>(oneReverse, twoReverse);
}
