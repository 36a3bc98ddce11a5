/*
 * Turns touches inside a rectangle into a button value and two optional actions, in one of three
 * ways. A plain press holds the value true until a timer clears it, a holdable one while the
 * finger stays inside, and a toggleable one flips it at each press. The active flag spans a press
 * and refuses a second one meanwhile.
 */
#include "ui/controls/TouchButton.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNodeShown.h"

bool TouchButton::initWithRect(CGRect rect) {
    _bounds = rect;
    _active = false;
    _status = true;
    _value = false;
    _isHoldable = false;
    _isToggleable = false;
    _rateLimit = kDefaultRateLimit;
    _onTouchFunction = nullptr;
    _onReleaseFunction = nullptr;
    _hasNoReleaseAction = false;
    _enabled = true;
    return true;
}

void TouchButton::onEnterTransitionDidFinish() {
    VLNode::onEnterTransitionDidFinish();
    VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher();
    // Removed first so that entering again without an exit between does not register the button
    // twice.
    dispatcher->removeDelegate(this);
    dispatcher->addTargetedDelegate(this, kTouchPriority, true);
}

void TouchButton::onExit() {
    VLDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    VLNode::onExit();
}

bool TouchButton::isInside(const VLTouch* touch) const {
    return _bounds.containsPoint(convertTouchToNodeSpace(touch));
}

bool TouchButton::isShown() const {
    return vlNodeIsShown(this);
}

void TouchButton::run(VLCallFuncQV* action) {
    if (action)
        action->execute();
}

bool TouchButton::vlTouchBegan(VLTouch* touch, VLEvent*) {
    if (_active || !_enabled || !isShown() || !isInside(touch))
        return false;
    // The actions may take the button off the screen.
    const RefPtr<TouchButton> keep(this);
    _active = true;
    // Runs before the value changes: a toggle's action still reads the old state.
    run(_onTouchFunction.get());
    if (!_isHoldable && !_isToggleable) {
        _value = true;
        schedule(&TouchButton::limiter, _rateLimit);
    }
    if (_isHoldable)
        _value = true;
    if (_isToggleable)
        _value = !_value;
    return true;
}

void TouchButton::vlTouchMoved(VLTouch* touch, VLEvent*) {
    if (!_active || !_enabled || !_isHoldable)
        return;
    if (isInside(touch)) {
        _value = true;
        return;
    }
    const RefPtr<TouchButton> keep(this);
    _value = false;
    // With the press over here, the later touch end returns early and the release action does not
    // run twice.
    _active = false;
    run(_onReleaseFunction.get());
}

void TouchButton::vlTouchEnded(VLTouch*, VLEvent*) {
    // A plain press ends by its limiter, whatever the finger does.
    if (!_active || (!_isHoldable && !_isToggleable))
        return;
    const RefPtr<TouchButton> keep(this);
    if (_isHoldable)
        _value = false;
    // A button disabled during the press still gets its state cleared; only its release action is
    // skipped.
    _active = false;
    if (!_hasNoReleaseAction && _enabled)
        run(_onReleaseFunction.get());
}

void TouchButton::limiter(float) {
    _value = false;
    // One tick per press: the next press schedules it anew.
    unschedule(&TouchButton::limiter);
    _active = false;
}
