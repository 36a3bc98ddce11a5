/*
 * Turns progress into a chain of parabolas and hands it to the inner action. bounceTime holds the
 * one curve: out uses it directly, in flips it in time and value, and in-out squeezes both into
 * half the range each. In and out reverse into each other.
 */
#include "engine/actions/VLEaseBounce.h"

VLEaseBounce* VLEaseBounce::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseBounce>(inner) : nullptr;
}

float VLEaseBounce::bounceTime(float t) {
    // The thresholds in double precision, as the curve has always been cut.
    const double x = t;
    // 7.5625 is 2.75 squared, so the first arc reaches 1 just at its cut, t = 1 / 2.75.
    if (x < 1 / 2.75)
        return 7.5625f * t * t;
    if (x < 2 / 2.75) {
        // Shifting by the arc's middle puts its lowest point, 0.75, at u = 0. For t = 0.5 the
        // result is 0.765625.
        const float u = t - static_cast<float>(1.5 / 2.75);
        return 7.5625f * u * u + 0.75f;
    }
    if (x < 2.5 / 2.75) {
        const float u = t - static_cast<float>(2.25 / 2.75);
        return 7.5625f * u * u + 0.9375f;
    }
    // The last arc dips to 0.984375 and climbs back to 1 at t = 1.
    const float u = t - static_cast<float>(2.625 / 2.75);
    return 7.5625f * u * u + 0.984375f;
}

RefPtr<VLActionEase> VLEaseBounce::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseBounce>::make(inner);
}

VLEaseBounceIn* VLEaseBounceIn::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseBounceIn>(inner) : nullptr;
}

void VLEaseBounceIn::update(float t) {
    // The exact ends bypass the formula, so rounding cannot leave the action short of them. For t
    // = 0.5 the value is 1 - 0.765625 = 0.234375.
    inner()->update(t == 0 || t == 1 ? t : 1 - bounceTime(1 - t));
}

VLActionEase* VLEaseBounceIn::reverse() const {
    return reversedAs<VLEaseBounceOut>();
}

RefPtr<VLActionEase> VLEaseBounceIn::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseBounceIn>::make(inner);
}

VLEaseBounceOut* VLEaseBounceOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseBounceOut>(inner) : nullptr;
}

void VLEaseBounceOut::update(float t) {
    inner()->update(t == 0 || t == 1 ? t : bounceTime(t));
}

VLActionEase* VLEaseBounceOut::reverse() const {
    return reversedAs<VLEaseBounceIn>();
}

RefPtr<VLActionEase> VLEaseBounceOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseBounceOut>::make(inner);
}

VLEaseBounceInOut* VLEaseBounceInOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEaseBounceInOut>(inner) : nullptr;
}

void VLEaseBounceInOut::update(float t) {
    // The first half ends and the second starts at 0.5. For t = 0.25 the value is (1 -
    // bounceTime(0.5)) * 0.5 = 0.1171875.
    if (t == 0 || t == 1)
        inner()->update(t);
    else if (t < 0.5f)
        inner()->update((1 - bounceTime(1 - t * 2)) * 0.5f);
    else
        inner()->update(bounceTime(t * 2 - 1) * 0.5f + 0.5f);
}

RefPtr<VLActionEase> VLEaseBounceInOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseBounceInOut>::make(inner);
}
