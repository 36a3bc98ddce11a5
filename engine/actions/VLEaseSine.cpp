/*
 * Reads progress as an angle and passes a value made from its sine or cosine to the inner action.
 * In and out use a quarter wave and reverse into each other, and in-out uses half a wave. Up to
 * rounding, progress within 0 to 1 stays there.
 */
#include "engine/actions/VLEaseSine.h"

#include <cmath>
#include <numbers>

namespace {} // namespace

VLEaseSineIn* VLEaseSineIn::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseSineIn>(inner) : nullptr;
}

void VLEaseSineIn::update(float t) {
    // cos(0) is 1, so the start is 0 without a special case. For t = 0.5 the value is 1 -
    // cos(pi/4), about 0.29.
    inner()->update(1 - std::cos(t * std::numbers::pi_v<float> / 2));
}

VLActionEase* VLEaseSineIn::reverse() const {
    return reversedAs<VLEaseSineOut>();
}

RefPtr<VLActionEase> VLEaseSineIn::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseSineIn>::make(inner);
}

VLEaseSineOut* VLEaseSineOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseSineOut>(inner) : nullptr;
}

void VLEaseSineOut::update(float t) {
    // For t = 0.5 the value is about 0.71, which is 1 - 0.29, the mirror of the in curve.
    inner()->update(std::sin(t * std::numbers::pi_v<float> / 2));
}

VLActionEase* VLEaseSineOut::reverse() const {
    return reversedAs<VLEaseSineIn>();
}

RefPtr<VLActionEase> VLEaseSineOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseSineOut>::make(inner);
}

VLEaseSineInOut* VLEaseSineInOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseSineInOut>(inner) : nullptr;
}

void VLEaseSineInOut::update(float t) {
    // The cosine falls from 1 to -1, and the shift and scale turn that into 0 to 1. For t = 0.25
    // the value is about 0.15.
    inner()->update(-0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1));
}

RefPtr<VLActionEase> VLEaseSineInOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseSineInOut>::make(inner);
}
