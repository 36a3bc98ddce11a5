#pragma once

#include "engine/actions/VLCallFuncQV.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

// An invisible touch area with a small state machine: a plain button presses for a moment, a holdable one
// stays pressed while the finger is on it, a toggleable one flips its value on each press. `value` is what
// the game reads; an optional action runs when a touch is claimed, another on release. The actions hold
// their targets weakly, so a button never keeps its screen alive.
//
// Registered with the director's touch dispatcher at priority 1, swallowing the touches it claims, from the
// end of its entering transition until it exits. One touch at a time: a second finger is not claimed.
class TouchButton : public VLNode, public VLTouchOneByOneDelegate {
public:
    static constexpr int kTouchPriority = 1;
    // How long a plain press keeps `value` true, kept as a single-precision float.
    static constexpr float kDefaultRateLimit = 1.0f / 120.0f;

    // The touch area in the button's own coordinates; every other field starts at its initial value.
    [[nodiscard]] bool initWithRect(CGRect rect);

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    // A lift always ends the button's hold (the release action may be switched off, never the end of the
    // hold): a button left active could never be pressed again.
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override { vlTouchEnded(touch, event); }

    // Ends a plain press: `value` and `active` false, and the limiter unscheduled.
    void limiter(float dt);

    // ---- Properties
    CGRect bounds() const { return _bounds; }
    void setBounds(CGRect bounds) { _bounds = bounds; }
    bool active() const { return _active; }
    void setActive(bool active) { _active = active; }
    bool status() const { return _status; }
    void setStatus(bool status) { _status = status; }
    bool value() const { return _value; }
    void setValue(bool value) { _value = value; }
    bool isHoldable() const { return _isHoldable; }
    void setIsHoldable(bool holdable) { _isHoldable = holdable; }
    bool isToggleable() const { return _isToggleable; }
    void setIsToggleable(bool toggleable) { _isToggleable = toggleable; }
    float rateLimit() const { return _rateLimit; }
    void setRateLimit(float seconds) { _rateLimit = seconds; }
    VLCallFuncQV* onTouchFunction() const { return _onTouchFunction.get(); }
    void setOnTouchFunction(VLCallFuncQV* action) { _onTouchFunction = action; }
    VLCallFuncQV* onReleaseFunction() const { return _onReleaseFunction.get(); }
    void setOnReleaseFunction(VLCallFuncQV* action) { _onReleaseFunction = action; }
    bool hasNoReleaseAction() const { return _hasNoReleaseAction; }
    void setHasNoReleaseAction(bool none) { _hasNoReleaseAction = none; }
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

private:
    // Whether the touch lies inside `bounds`, in the button's space.
    bool isInside(const VLTouch* touch) const;
    // The button and every node above it are shown.
    bool isShown() const;
    static void run(VLCallFuncQV* action);

    CGRect _bounds;
    bool _active = false;
    bool _status = true;
    bool _value = false;
    bool _isHoldable = false;
    bool _isToggleable = false;
    float _rateLimit = kDefaultRateLimit;
    RefPtr<VLCallFuncQV> _onTouchFunction;
    RefPtr<VLCallFuncQV> _onReleaseFunction;
    bool _hasNoReleaseAction = false;
    bool _enabled = true;
};
