/*
 * Drives the inner action with powers of two: on the in curve, each further tenth of the time
 * doubles the value. The in and out formulas each miss one end by 2^-10, so the updates set that
 * end themselves. In and out are mirrors and reverse into each other.
 */
#include "engine/actions/VLEaseExponential.h"

#include <cmath>

VLEaseExponentialIn* VLEaseExponentialIn::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseExponentialIn>(inner) : nullptr;
}

void VLEaseExponentialIn::update(float t) {
    // Without the test about 0.001 would remain at t = 0. For t = 0.5 the value is 2^-5 = 0.03125.
    inner()->update(t == 0 ? 0 : std::exp2(10 * (t - 1)));
}

VLActionEase* VLEaseExponentialIn::reverse() const {
    return reversedAs<VLEaseExponentialOut>();
}

RefPtr<VLActionEase> VLEaseExponentialIn::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseExponentialIn>::make(inner);
}

VLEaseExponentialOut* VLEaseExponentialOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseExponentialOut>(inner) : nullptr;
}

void VLEaseExponentialOut::update(float t) {
    // Without the test the action would stop at about 0.999.
    inner()->update(t == 1 ? 1 : 1 - std::exp2(-10 * t));
}

VLActionEase* VLEaseExponentialOut::reverse() const {
    return reversedAs<VLEaseExponentialIn>();
}

RefPtr<VLActionEase> VLEaseExponentialOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseExponentialOut>::make(inner);
}

VLEaseExponentialInOut* VLEaseExponentialInOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseExponentialInOut>(inner) : nullptr;
}

void VLEaseExponentialInOut::update(float t) {
    if (t == 0 || t == 1) {
        inner()->update(t);
        return;
    }
    const float u = t * 2;
    // Both halves give 0.5 at u = 1. For t = 0.25 the value is 0.5 * 2^-5 = 0.015625, and for t =
    // 0.75 it is 0.984375.
    inner()->update(u < 1 ? 0.5f * std::exp2(10 * (u - 1)) : 0.5f * (2 - std::exp2(-10 * (u - 1))));
}

RefPtr<VLActionEase> VLEaseExponentialInOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseExponentialInOut>::make(inner);
}
