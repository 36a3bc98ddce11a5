#pragma once

#include "audio/VAFloatInterpolator.h"
#include "platform/core/RefPtr.h"

// Moves one float property of one audio object from a start value to an end value. Subclasses (the
// instances of VATargetPropertyModifier) name the property and what "stop" means for their kind of object.
class VAPropertyModifier : public Ref {
public:
    VAPropertyModifier(Ref* target, int interpolationType, float startValue, float endValue);

    // t < 1 sets the interpolated value; t >= 1 sets the end value and, when asked, stops the target.
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float value);
    float endValue() const { return _endValue; }
    void setEndValue(float value);
    int interpolationType() const { return _interpolator->interpolationType(); }
    void setInterpolationType(int type) { _interpolator->setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }
    Ref* target() const { return _target.get(); }
    VAFloatInterpolator* interpolator() const { return _interpolator.get(); }

    virtual void _setTargetProperty(float) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}

private:
    RefPtr<VAFloatInterpolator> _interpolator;
    float _startValue;
    float _endValue;
    RefPtr<Ref> _target;
    bool _stopTargetWhenComplete = false;
};
