#include "engine/core/time/VLTimerTargetSelector.h"

#include "engine/core/time/VLScheduler.h"

VLTimerTargetSelector::VLTimerTargetSelector(Ref* target, VLSelector selector, float interval,
                                             VLRepeatCount repeat, VLDelay delay)
    : _target(target), _selector(selector) {
    setupTimerWithInterval(interval, repeat, delay);
}

void VLTimerTargetSelector::setupTimerWithTarget(Ref* target, VLSelector selector, float interval,
                                                 VLRepeatCount repeat, VLDelay delay) {
    _target = target;
    _selector = selector;
    setupTimerWithInterval(interval, repeat, delay);
}

VLTimerTargetSelector* VLTimerTargetSelector::timerWithTarget(Ref* target, VLSelector selector,
                                                              float interval) {
    return newAutoreleased<VLTimerTargetSelector>(target, selector, interval);
}

void VLTimerTargetSelector::trigger() {
    if (Ref* target = _target.get(); target && _selector)
        (target->*_selector)(elapsed());
}

void VLTimerTargetSelector::cancel() {
    if (VLScheduler* owner = scheduler())
        owner->unscheduleSelector(_selector, _target.get());
}
