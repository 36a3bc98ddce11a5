/*
 * Changes the pace of an inner action by scaling the frame time in step. It keeps no progress of
 * its own: start, stop and completion all go through to the inner action.
 */
#include "engine/actions/VLSpeed.h"

#include "platform/core/Log.h"

VLSpeed::VLSpeed(VLActionInterval* action, float speed) : _innerAction(action), _speed(speed) {}

VLSpeed* VLSpeed::actionWithAction(VLActionInterval* action, float speed) {
    if (!action) {
        platform::Log::warning("VLSpeed: no action to run");
        return nullptr;
    }
    return newAutoreleased<VLSpeed>(action, speed);
}

RefPtr<VLAction> VLSpeed::copy() const {
    RefPtr<VLAction> innerCopy = _innerAction ? _innerAction->copy() : nullptr;
    // The cast is unchecked and relies on an interval action copying to an interval action.
    return RefPtr<VLSpeed>::make(static_cast<VLActionInterval*>(innerCopy.get()), _speed);
}

void VLSpeed::startWithTarget(Ref* target) {
    VLAction::startWithTarget(target);
    if (_innerAction)
        _innerAction->startWithTarget(target);
}

void VLSpeed::stop() {
    if (_innerAction)
        _innerAction->stop();
    VLAction::stop();
}

void VLSpeed::step(float dt) {
    // At a speed of 2, a frame of 0.02 seconds advances the inner action by 0.04.
    if (_innerAction)
        _innerAction->step(dt * _speed);
}

bool VLSpeed::isDone() const {
    // An empty wrapper counts as finished, so nothing waits for it.
    return !_innerAction || _innerAction->isDone();
}

VLSpeed* VLSpeed::reverse() const {
    VLActionInterval* innerReverse = _innerAction ? _innerAction->reverse() : nullptr;
    return innerReverse ? newAutoreleased<VLSpeed>(innerReverse, _speed) : nullptr;
}
