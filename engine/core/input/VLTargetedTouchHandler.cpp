/*
 * Registers a one-touch-at-a-time delegate and keeps the list of touches it has claimed. Touches
 * are matched by object identity, so the same object must be passed from claim to unclaim.
 */
#include "engine/core/input/VLTargetedTouchHandler.h"

#include <algorithm>

VLTargetedTouchHandler::VLTargetedTouchHandler(VLDelegate<VLTouchOneByOneDelegate> delegate, int priority,
                                               bool swallowsTouches)
    : VLTouchHandler(delegate.object(), priority), _touchDelegate(delegate.get()),
      _swallowsTouches(swallowsTouches) {
    _claimedTouches.reserve(2);
    // The mask is read once here; a delegate whose answer changes later needs setEnabledSelectors.
    setEnabledSelectors(_touchDelegate ? _touchDelegate->touchPhases() & VLTouchAllPhases : 0);
}

VLTargetedTouchHandler*
VLTargetedTouchHandler::handlerWithDelegate(VLDelegate<VLTouchOneByOneDelegate> delegate, int priority,
                                            bool swallowsTouches) {
    return newAutoreleased<VLTargetedTouchHandler>(delegate, priority, swallowsTouches);
}

bool VLTargetedTouchHandler::hasClaimed(const VLTouch* touch) const {
    return std::any_of(_claimedTouches.begin(), _claimedTouches.end(),
                       [touch](const RefPtr<VLTouch>& claimed) { return claimed.get() == touch; });
}

void VLTargetedTouchHandler::claim(VLTouch* touch) {
    // Claiming twice is harmless: each touch is listed once, and the list retains it until it is
    // unclaimed.
    if (!hasClaimed(touch))
        _claimedTouches.emplace_back(touch);
}

void VLTargetedTouchHandler::unclaim(const VLTouch* touch) {
    // Does nothing for a touch that was not claimed.
    std::erase_if(_claimedTouches,
                  [touch](const RefPtr<VLTouch>& claimed) { return claimed.get() == touch; });
}
