/*
 * Turns a progress value into a property change through the subclass hooks. Start and end are held
 * both here and in the interpolator, so the setters write both.
 */
#include "audio/VAPropertyModifier.h"

VAPropertyModifier::VAPropertyModifier(Ref* target, int interpolationType, float startValue, float endValue)
    : _interpolator(RefPtr<VAFloatInterpolator>::make(interpolationType, startValue, endValue)),
      _startValue(startValue), _endValue(endValue), _target(target) {}

void VAPropertyModifier::setStartValue(float value) {
    _startValue = value;
    _interpolator->setStart(value);
}

void VAPropertyModifier::setEndValue(float value) {
    _endValue = value;
    _interpolator->setEnd(value);
}

void VAPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(_interpolator->interpolate(t));
        return;
    }
    // The end value is set before the stop, so a stopped target rests at it.
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete)
        _stopTarget();
}
