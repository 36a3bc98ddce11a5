/*
 * Wraps an action of the same duration and feeds it mirrored progress. Start and stop are passed
 * on to the held action, so it must be started through this wrapper before updates reach it.
 */
#include "engine/actions/VLReverseTime.h"

#include "engine/actions/VLActionCopy.h"
#include "platform/core/Log.h"

VLReverseTime::VLReverseTime(VLFiniteTimeAction* action)
    : VLActionInterval(action->duration()), _other(action) {}

VLReverseTime* VLReverseTime::actionWithAction(VLFiniteTimeAction* action) {
    if (!action) {
        platform::Log::warning("VLReverseTime: no action to reverse");
        return nullptr;
    }
    return newAutoreleased<VLReverseTime>(action);
}

RefPtr<VLAction> VLReverseTime::copy() const {
    return RefPtr<VLReverseTime>::make(vlCopyFiniteTimeAction(_other.get()).get());
}

void VLReverseTime::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    _other->startWithTarget(target);
}

void VLReverseTime::stop() {
    _other->stop();
    VLActionInterval::stop();
}

void VLReverseTime::update(float t) {
    // Progress 0.25 here is 0.75 there, so the first update at 0 puts the held action at its end
    // state.
    _other->update(1 - t);
}

VLActionInterval* VLReverseTime::reverse() const {
    RefPtr<VLFiniteTimeAction> copy = vlCopyFiniteTimeAction(_other.get());
    // The autoreleased reference keeps the copy alive once the local one goes out of scope.
    if (auto* interval = dynamic_cast<VLActionInterval*>(copy.get()))
        return vlAutorelease(RefPtr<VLActionInterval>(interval));
    // An instant action is no interval action: played backwards twice, it runs forwards as itself.
    return newAutoreleased<VLReverseTime>(RefPtr<VLReverseTime>::make(copy.get()).get());
}
