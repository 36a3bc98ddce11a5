/*
 * Moves a progress timer's percentage in a straight line over an action's time. Each update
 * derives the value from the start, the end and t instead of adding steps, so uneven frames add no
 * drift.
 */
#include "engine/nodes/VLProgressTo.h"

#include "engine/nodes/VLProgressTimer.h"

namespace {

VLProgressTimer* timerOf(Ref* target) {
    // Null for a target that is no progress timer; the updates then do nothing.
    return dynamic_cast<VLProgressTimer*>(target);
}

} // namespace

VLProgressTo* VLProgressTo::actionWithDuration(float duration, float percent) {
    return newAutoreleased<VLProgressTo>(duration, percent);
}

RefPtr<VLAction> VLProgressTo::copy() const {
    // _from is left out because startWithTarget() reads it afresh.
    return RefPtr<VLProgressTo>::make(duration(), _to);
}

void VLProgressTo::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    VLProgressTimer* timer = timerOf(target);
    _from = timer ? timer->percentage() : 0;
    // A full timer runs again from empty.
    if (_from == 100)
        _from = 0;
}

void VLProgressTo::update(float t) {
    // From 40 to 80, t = 0.25 gives 50.
    if (VLProgressTimer* timer = timerOf(this->target()))
        timer->setPercentage(_from + (_to - _from) * t);
}

VLProgressFromTo* VLProgressFromTo::actionWithDuration(float duration, float from, float to) {
    return newAutoreleased<VLProgressFromTo>(duration, from, to);
}

RefPtr<VLAction> VLProgressFromTo::copy() const {
    return RefPtr<VLProgressFromTo>::make(duration(), _from, _to);
}

void VLProgressFromTo::update(float t) {
    if (VLProgressTimer* timer = timerOf(this->target()))
        timer->setPercentage(_from + (_to - _from) * t);
}

VLProgressFromTo* VLProgressFromTo::reverse() const {
    return newAutoreleased<VLProgressFromTo>(duration(), _to, _from);
}
