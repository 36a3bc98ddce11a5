/*
 * Wraps an interval action and varies its amplitude rate as time passes. The shared base starts
 * the wrapped action and forwards each update to it, while each subclass supplies only the curve,
 * through factor. Making, copying and reversing are the same for all three subclasses and live in
 * the templates below.
 */
#include "engine/actions/VLAccelDeccelAmplitude.h"

#include "engine/actions/VLActionCopy.h"
#include "platform/core/Log.h"

#include <cmath>

VLAmplitudeWrapper::VLAmplitudeWrapper(VLActionInterval* action, float duration)
    : VLActionInterval(duration), _other(action) {}

void VLAmplitudeWrapper::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    _other->startWithTarget(target);
}

void VLAmplitudeWrapper::update(float t) {
    // The strength is set first so that the wrapped effect uses this step's value in its update.
    // Progress itself is passed on unchanged; only the strength follows the curve.
    _other->setAmplitudeRate(factor(t));
    _other->update(t);
}

namespace {

template <class T>
T* wrap(VLActionInterval* action, float duration, const char* name) {
    // The base class uses the wrapped action without checking it, so a null has to be stopped
    // here, before construction.
    if (!action) {
        platform::Log::warning("%s: no action to drive", name);
        return nullptr;
    }
    return newAutoreleased<T>(action, duration);
}

template <class T>
RefPtr<VLAction> copyWrapper(const T& wrapper) {
    // The wrapped action is copied too, so the copy and the original do not drive the same object.
    // The constructor takes no rate, so it is carried over separately.
    auto copy = RefPtr<T>::make(vlCopyIntervalAction(wrapper.other()).get(), wrapper.duration());
    copy->setRate(wrapper.rate());
    return copy;
}

template <class T>
VLActionInterval* reverseWrapper(const T& wrapper) {
    // Only the wrapped action is reversed; the strength keeps its curve, so an accelerating
    // wrapper still grows from nothing. An action without a reverse gives null.
    VLActionInterval* back = wrapper.other()->reverse();
    return back ? newAutoreleased<T>(back, wrapper.duration()) : nullptr;
}

} // namespace

VLAccelDeccelAmplitude* VLAccelDeccelAmplitude::actionWithAction(VLActionInterval* action, float duration) {
    return wrap<VLAccelDeccelAmplitude>(action, duration, "VLAccelDeccelAmplitude");
}

RefPtr<VLAction> VLAccelDeccelAmplitude::copy() const {
    return copyWrapper(*this);
}

VLActionInterval* VLAccelDeccelAmplitude::reverse() const {
    return reverseWrapper(*this);
}

float VLAccelDeccelAmplitude::factor(float t) const {
    // f runs from 0 to 2, and its second half is mirrored back to 0. With a rate of 2, t = 0.25
    // gives f = 0.5 and a factor of 0.25, and t = 0.75 gives f = 1.5 and 0.25 again.
    const float f = t * 2;
    return f <= 1 ? std::pow(f, rate()) : std::pow(1 - (f - 1), rate());
}

VLAccelAmplitude* VLAccelAmplitude::actionWithAction(VLActionInterval* action, float duration) {
    return wrap<VLAccelAmplitude>(action, duration, "VLAccelAmplitude");
}

RefPtr<VLAction> VLAccelAmplitude::copy() const {
    return copyWrapper(*this);
}

VLActionInterval* VLAccelAmplitude::reverse() const {
    return reverseWrapper(*this);
}

float VLAccelAmplitude::factor(float t) const {
    // A rate above 1 holds the strength back early on: with a rate of 2, t = 0.5 gives 0.25.
    return std::pow(t, rate());
}

VLDeccelAmplitude* VLDeccelAmplitude::actionWithAction(VLActionInterval* action, float duration) {
    return wrap<VLDeccelAmplitude>(action, duration, "VLDeccelAmplitude");
}

RefPtr<VLAction> VLDeccelAmplitude::copy() const {
    return copyWrapper(*this);
}

VLActionInterval* VLDeccelAmplitude::reverse() const {
    return reverseWrapper(*this);
}

float VLDeccelAmplitude::factor(float t) const {
    // The mirror of VLAccelAmplitude: with a rate of 2 the factor is 1 at the start, 0.25 at half
    // time and 0 at the end.
    return std::pow(1 - t, rate());
}
