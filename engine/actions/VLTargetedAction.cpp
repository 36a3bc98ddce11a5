/*
 * Redirects an action to a fixed target: the start passes on the forced target instead of the
 * given one, and progress goes through unchanged.
 */
#include "engine/actions/VLTargetedAction.h"

#include "engine/actions/VLActionCopy.h"
#include "platform/core/Log.h"

// The duration is read from the action here, so a null must be turned away beforehand, as
// actionWithTarget does.
VLTargetedAction::VLTargetedAction(Ref* forcedTarget, VLFiniteTimeAction* action)
    : VLActionInterval(action->duration()), _forcedTarget(forcedTarget), _action(action) {}

VLTargetedAction* VLTargetedAction::actionWithTarget(Ref* forcedTarget, VLFiniteTimeAction* action) {
    if (!action) {
        platform::Log::warning("VLTargetedAction: no action to run");
        return nullptr;
    }
    return newAutoreleased<VLTargetedAction>(forcedTarget, action);
}

RefPtr<VLAction> VLTargetedAction::copy() const {
    // The action is copied, but both wrappers share the same forced target.
    return RefPtr<VLTargetedAction>::make(_forcedTarget.get(), vlCopyFiniteTimeAction(_action.get()).get());
}

void VLTargetedAction::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    _action->startWithTarget(_forcedTarget.get());
}

void VLTargetedAction::stop() {
    _action->stop();
}

void VLTargetedAction::update(float t) {
    _action->update(t);
}
