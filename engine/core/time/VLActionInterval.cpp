/*
 * Drives `update` from accumulated frame time, which restarts from zero with each start.
 */
#include "engine/core/time/VLActionInterval.h"

#include "engine/core/base/VLException.h"

#include <algorithm>

VLActionInterval::VLActionInterval(float duration) {
    setDuration(duration == 0 ? MinimumDuration : duration);
}

VLActionInterval* VLActionInterval::actionWithDuration(float duration) {
    return newAutoreleased<VLActionInterval>(duration);
}

RefPtr<VLAction> VLActionInterval::copy() const {
    return RefPtr<VLActionInterval>::make(duration());
}

// An override must call this, or a second run would carry on from the old time.
void VLActionInterval::startWithTarget(Ref* target) {
    VLFiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

void VLActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    // With a duration of 1, steps of 0.6 give 0, 0.6, then 1.2 clamped to 1, so an overlong last
    // frame never overshoots.
    const float progress = _elapsed / std::max(duration(), MinimumDuration);
    update(std::clamp(progress, 0.0f, 1.0f));
}

void VLActionInterval::setAmplitudeRate(float) {
    throw VLException("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

float VLActionInterval::getAmplitudeRate() const {
    throw VLException("IntervalAction (Amplitude)", "Abstract class needs implementation");
}
