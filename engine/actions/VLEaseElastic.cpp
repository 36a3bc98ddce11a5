/*
 * Shapes progress as a sine wave whose strength grows or fades by powers of two, then passes it to
 * the inner action, at times below 0 or above 1. The period is handed on by withInner and by the
 * reverses of the concrete curves, so copies and mirrors swing at the same pace.
 */
#include "engine/actions/VLEaseElastic.h"

#include <cmath>
#include <numbers>

namespace {} // namespace

VLEaseElastic* VLEaseElastic::actionWithAction(VLActionInterval* inner, float period) {
    return canEase(inner) ? newAutoreleased<VLEaseElastic>(inner, period) : nullptr;
}

RefPtr<VLActionEase> VLEaseElastic::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseElastic>::make(inner, _period);
}

VLEaseElasticIn* VLEaseElasticIn::actionWithAction(VLActionInterval* inner, float period) {
    return canEase(inner) ? newAutoreleased<VLEaseElasticIn>(inner, period) : nullptr;
}

void VLEaseElasticIn::update(float t) {
    // With period 0.3 the formula would give about -0.0005 at t = 0, so the ends are passed on as
    // they are.
    if (t == 0 || t == 1) {
        inner()->update(t);
        return;
    }
    // The quarter-period shift makes the sine -1 at u = 0, which brings the curve to 1 at the end.
    const float s = period() / 4;
    const float u = t - 1;
    // With period 0.3, t = 0.85 makes the sine 1 and the result -2^-1.5, about -0.35.
    inner()->update(-std::exp2(10 * u) * std::sin((u - s) * std::numbers::pi_v<float> * 2 / period()));
}

VLActionEase* VLEaseElasticIn::reverse() const {
    return reversedAs<VLEaseElasticOut>(period());
}

RefPtr<VLActionEase> VLEaseElasticIn::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseElasticIn>::make(inner, period());
}

VLEaseElasticOut* VLEaseElasticOut::actionWithAction(VLActionInterval* inner, float period) {
    return canEase(inner) ? newAutoreleased<VLEaseElasticOut>(inner, period) : nullptr;
}

void VLEaseElasticOut::update(float t) {
    if (t == 0 || t == 1) {
        inner()->update(t);
        return;
    }
    const float s = period() / 4;
    // The shifted sine starts at -1, so the curve starts at 0. With period 0.3, t = 0.15 gives 1 +
    // 2^-1.5, about 1.35.
    inner()->update(std::exp2(-10 * t) * std::sin((t - s) * std::numbers::pi_v<float> * 2 / period()) + 1);
}

VLActionEase* VLEaseElasticOut::reverse() const {
    return reversedAs<VLEaseElasticIn>(period());
}

RefPtr<VLActionEase> VLEaseElasticOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseElasticOut>::make(inner, period());
}

VLEaseElasticInOut* VLEaseElasticInOut::actionWithAction(VLActionInterval* inner, float period) {
    return canEase(inner) ? newAutoreleased<VLEaseElasticInOut>(inner, period) : nullptr;
}

void VLEaseElasticInOut::update(float t) {
    if (t == 0 || t == 1) {
        inner()->update(t);
        return;
    }
    // This must come before the divisions by the period below. The ends return earlier, so only an
    // update between them stores 0.45, and copies made after that receive it.
    if (period() == 0)
        setPeriod(0.45f);
    const float s = period() / 4;
    const float u = t * 2 - 1;
    const float swing = std::sin((u - s) * std::numbers::pi_v<float> * 2 / period());
    // At u = 0 swing is -1 and both branches give 0.5, so the halves join without a jump.
    inner()->update(u < 0 ? -0.5f * std::exp2(10 * u) * swing : std::exp2(-10 * u) * swing * 0.5f + 1);
}

VLActionEase* VLEaseElasticInOut::reverse() const {
    return reversedAs<VLEaseElasticInOut>(period());
}

RefPtr<VLActionEase> VLEaseElasticInOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEaseElasticInOut>::make(inner, period());
}
