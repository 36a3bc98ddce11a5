/*
 * Drives an interval action round after round: each step is passed on, and when the inner action
 * reports done it is restarted and given the leftover time. This action keeps no clock of its own;
 * progress lives in the inner action.
 */
#include "engine/actions/VLRepeatForever.h"

#include "platform/core/Log.h"

VLRepeatForever::VLRepeatForever(VLActionInterval* action) : _innerAction(action) {}

VLRepeatForever* VLRepeatForever::actionWithAction(VLActionInterval* action) {
    if (!action) {
        platform::Log::warning("VLRepeatForever: no action to repeat");
        return nullptr;
    }
    return newAutoreleased<VLRepeatForever>(action);
}

RefPtr<VLAction> VLRepeatForever::copy() const {
    // The inner action is copied too, so the two repeats don't share progress. The cast relies on
    // an interval action copying to an interval action.
    RefPtr<VLAction> innerCopy = _innerAction ? _innerAction->copy() : nullptr;
    auto copy = RefPtr<VLRepeatForever>::make(static_cast<VLActionInterval*>(innerCopy.get()));
    return copy;
}

void VLRepeatForever::startWithTarget(Ref* target) {
    VLAction::startWithTarget(target);
    if (_innerAction)
        _innerAction->startWithTarget(target);
}

void VLRepeatForever::step(float dt) {
    if (!_innerAction)
        return;
    _innerAction->step(dt);
    if (_innerAction->isDone()) {
        // Read before the restart begins a new round. A 2 s action at 2.3 s elapsed passes 0.3 s
        // on.
        const float overrun = _innerAction->elapsed() - _innerAction->duration();
        _innerAction->startWithTarget(target());
        _innerAction->step(0.0f);
        _innerAction->step(overrun);
    }
}

VLRepeatForever* VLRepeatForever::reverse() const {
    // Wrapping a missing reverse would make an action that crashes on its first step.
    VLActionInterval* innerReverse = _innerAction ? _innerAction->reverse() : nullptr;
    return innerReverse ? newAutoreleased<VLRepeatForever>(innerReverse) : nullptr;
}
