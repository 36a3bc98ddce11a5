#pragma once

#include "audio/VAPropertyModifier.h"

#include <type_traits>

// A modifier of one property of a Target, named by the target's own reader and writer of the property
// (member functions of no argument and of one float) and by the member function that stops the target.
// The faders, the panner and the pitch bender are instances of it.
template <class Target, auto getter, auto setter, auto stopper>
class VATargetPropertyModifier : public VAPropertyModifier {
    static_assert(std::is_base_of_v<Ref, Target>);

public:
    VATargetPropertyModifier(Target* target, int interpolationType, float startValue, float endValue)
        : VAPropertyModifier(target, interpolationType, startValue, endValue) {}

    void _setTargetProperty(float value) override { (typedTarget()->*setter)(value); }
    float _getTargetProperty() override { return (typedTarget()->*getter)(); }
    void _stopTarget() override { (typedTarget()->*stopper)(); }

private:
    Target* typedTarget() const { return static_cast<Target*>(target()); }
};
