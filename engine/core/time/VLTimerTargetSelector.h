#pragma once

#include "engine/core/time/VLSelector.h"
#include "engine/core/time/VLTimer.h"

#include <string>

// A timer that calls a member function of its target. The target is not owned (the scheduler keeps it
// alive while it has timers); a call through a target that is gone does nothing.
class VLTimerTargetSelector : public VLTimer {
public:
    VLTimerTargetSelector(Ref* target, VLSelector selector, float interval = 0,
                          VLRepeatCount repeat = RepeatForever, VLDelay delay = VLDelay(0));

    [[nodiscard]] static VLTimerTargetSelector* timerWithTarget(Ref* target, VLSelector selector,
                                                                float interval = 0);

    // Set up anew for another target and selector, as if just made (the scheduler reuses its spare timers).
    void setupTimerWithTarget(Ref* target, VLSelector selector, float interval, VLRepeatCount repeat,
                              VLDelay delay);

    Ref* target() const { return _target.get(); }
    VLSelector selector() const { return _selector; }

    std::string description() const override;
    void trigger() override;
    void cancel() override;

private:
    WeakRef<Ref> _target;
    VLSelector _selector;
};
