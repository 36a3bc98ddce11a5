/*
 * Bends progress with a cubic and passes the result to the inner action, which must therefore cope
 * with values outside 0 to 1. In and out are mirrors and reverse into each other, while withInner
 * rebuilds the same curve over another action.
 */
#include "engine/actions/VLEaseBack.h"

#include <cmath>

VLEaseBackIn* VLEaseBackIn::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseBackIn>(inner) : nullptr;
}

void VLEaseBackIn::update(float t) {
    const float overshoot = 1.70158f;
    // Negative until t = 1.70158 / 2.70158, about 0.63: t = 0.5 gives 0.25 * (1.35079 - 1.70158),
    // about -0.088.
    inner()->update(t * t * ((overshoot + 1) * t - overshoot));
}

VLActionEase* VLEaseBackIn::reverse() const {
    return reversedAs<VLEaseBackOut>();
}

RefPtr<VLActionEase> VLEaseBackIn::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseBackIn>::make(inner);
}

VLEaseBackOut* VLEaseBackOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseBackOut>(inner) : nullptr;
}

void VLEaseBackOut::update(float t) {
    const float overshoot = 1.70158f;
    const float u = t - 1;
    // u runs from -1 to 0, and t = 0.5 gives about 1.088, as far past the end as the in curve dips
    // below the start.
    inner()->update(u * u * ((overshoot + 1) * u + overshoot) + 1);
}

VLActionEase* VLEaseBackOut::reverse() const {
    return reversedAs<VLEaseBackIn>();
}

RefPtr<VLActionEase> VLEaseBackOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseBackOut>::make(inner);
}

VLEaseBackInOut* VLEaseBackInOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseBackInOut>(inner) : nullptr;
}

void VLEaseBackInOut::update(float t) {
    const float overshoot = 1.70158f * 1.525f;
    const float u = t * 2;
    // Both halves give 0.5 at t = 0.5, where w = -1 and the bracket is -1, so the join has no
    // jump.
    if (u < 1) {
        inner()->update(u * u * ((overshoot + 1) * u - overshoot) / 2);
    } else {
        const float w = u - 2;
        inner()->update(w * w * ((overshoot + 1) * w + overshoot) / 2 + 1);
    }
}

RefPtr<VLActionEase> VLEaseBackInOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseBackInOut>::make(inner);
}
