/*
 * Bends progress with a power set by the rate and passes it to the inner action. In uses the rate
 * as its exponent and out uses the inverse, so out at rate 2 equals in at rate 0.5. Reversing
 * inverts the rate, except for in-out, whose curve is symmetric. The updates read the rate afresh,
 * so setRate takes effect at the next one.
 */
#include "engine/actions/VLEaseRateAction.h"

#include <cmath>

VLEaseRateAction* VLEaseRateAction::actionWithAction(VLActionInterval* inner, float rate) {
    return canEase(inner) ? newAutoreleased<VLEaseRateAction>(inner, rate) : nullptr;
}

RefPtr<VLActionEase> VLEaseRateAction::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseRateAction>::make(inner, _rate);
}

VLEaseRateAction* VLEaseRateAction::reverse() const {
    // Rate 2 becomes 0.5, and reversing again brings back 2.
    return reversedAs<VLEaseRateAction>(1 / _rate);
}

VLEaseIn* VLEaseIn::actionWithAction(VLActionInterval* inner, float rate) {
    return canEase(inner) ? newAutoreleased<VLEaseIn>(inner, rate) : nullptr;
}

void VLEaseIn::update(float t) {
    // Rate 2 takes t = 0.5 to 0.25, while rate 0 gives 1 even at t = 0.
    inner()->update(std::pow(t, rate()));
}

VLEaseIn* VLEaseIn::reverse() const {
    return reversedAs<VLEaseIn>(1 / rate());
}

RefPtr<VLActionEase> VLEaseIn::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseIn>::make(inner, rate());
}

VLEaseOut* VLEaseOut::actionWithAction(VLActionInterval* inner, float rate) {
    return canEase(inner) ? newAutoreleased<VLEaseOut>(inner, rate) : nullptr;
}

void VLEaseOut::update(float t) {
    // Rate 2 takes t = 0.25 to 0.5.
    inner()->update(std::pow(t, 1 / rate()));
}

VLEaseOut* VLEaseOut::reverse() const {
    return reversedAs<VLEaseOut>(1 / rate());
}

RefPtr<VLActionEase> VLEaseOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseOut>::make(inner, rate());
}

VLEaseInOut* VLEaseInOut::actionWithAction(VLActionInterval* inner, float rate) {
    return canEase(inner) ? newAutoreleased<VLEaseInOut>(inner, rate) : nullptr;
}

void VLEaseInOut::update(float t) {
    const float u = t * 2;
    // With rate 2, t = 0.25 gives 0.5 * 0.25 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875. The
    // halves meet at 0.5 for any positive rate, as 1 to any power is 1.
    inner()->update(u < 1 ? 0.5f * std::pow(u, rate()) : 1.0f - 0.5f * std::pow(2 - u, rate()));
}

VLEaseInOut* VLEaseInOut::reverse() const {
    return reversedAs<VLEaseInOut>(rate());
}

RefPtr<VLActionEase> VLEaseInOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseInOut>::make(inner, rate());
}
