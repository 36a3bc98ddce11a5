/*
 * Calls a member function on a weakly held target whenever the base timer fires, passing the
 * elapsed time. Target and selector together also identify the timer when cancel asks the
 * scheduler to remove it, and both appear in the description.
 */
#include "engine/core/time/VLTimerTargetSelector.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/time/VLScheduler.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A member function has no name at run time. A selector shows the first word of its member pointer: for a
// non-virtual function, the address of its code, which a debugger names ("info symbol").
std::string selectorText(VLSelector selector) {
    if (!selector)
        return "(null)";
    std::uintptr_t word = 0;
    // Guarantees that the copy below stays within the selector's own bytes.
    static_assert(sizeof selector >= sizeof word);
    // C++ has no cast from a member pointer to an integer or void pointer, so the leading bytes
    // are copied out.
    std::memcpy(&word, &selector, sizeof word);
    char text[32];
    std::snprintf(text, sizeof text, "%p", reinterpret_cast<void*>(word));
    return text;
}

} // namespace

VLTimerTargetSelector::VLTimerTargetSelector(Ref* target, VLSelector selector, float interval,
                                             VLRepeatCount repeat, VLDelay delay)
    : _target(target), _selector(selector) {
    setupTimerWithInterval(interval, repeat, delay);
}

void VLTimerTargetSelector::setupTimerWithTarget(Ref* target, VLSelector selector, float interval,
                                                 VLRepeatCount repeat, VLDelay delay) {
    _target = target;
    _selector = selector;
    // Also clears the elapsed time and the firing count, so nothing carries over from the previous
    // use.
    setupTimerWithInterval(interval, repeat, delay);
}

VLTimerTargetSelector* VLTimerTargetSelector::timerWithTarget(Ref* target, VLSelector selector,
                                                              float interval) {
    return newAutoreleased<VLTimerTargetSelector>(target, selector, interval);
}

std::string VLTimerTargetSelector::description() const {
    std::string head = vlDescribe(this);
    head.pop_back();
    return head + " | target:" + vlDescription(_target.get()) + " selector:(" + selectorText(_selector) +
           ")>";
}

void VLTimerTargetSelector::trigger() {
    // A null selector is skipped as well, since calling through it would be undefined.
    if (Ref* target = _target.get(); target && _selector)
        (target->*_selector)(elapsed());
}

void VLTimerTargetSelector::cancel() {
    if (VLScheduler* owner = scheduler())
        owner->unscheduleSelector(_selector, _target.get());
}
