/*
 * Raises progress to a whole power and passes it to the inner action. setPolynomialOrder derives a
 * sign rule and the in-out scale from the order, and the updates read them, so the three values
 * must change together. The factories take no order and start with 6, while withInner and the
 * reverses hand on the current one.
 */
#include "engine/actions/VLEasePolynomial.h"

#include <cmath>

VLEasePolynomial::VLEasePolynomial(VLActionInterval* inner, std::uint32_t order) : VLActionEase(inner) {
    // Going through the setter makes the derived values fit an order other than 6.
    setPolynomialOrder(order);
}

VLEasePolynomial* VLEasePolynomial::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEasePolynomial>(inner) : nullptr;
}

void VLEasePolynomial::setPolynomialOrder(std::uint32_t order) {
    _polynomialOrder = order;
    _hasInflection = order % 2 == 1;
    // Chosen so that half of it, raised to the order, is 0.5: for order 6 it is 2 * 0.5^(1/6),
    // about 1.78.
    _intersetValue = 2 * std::pow(0.5f, 1.0f / static_cast<float>(order));
}

RefPtr<VLActionEase> VLEasePolynomial::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEasePolynomial>::make(inner, _polynomialOrder);
}

VLEasePolynomialIn* VLEasePolynomialIn::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEasePolynomialIn>(inner) : nullptr;
}

void VLEasePolynomialIn::update(float t) {
    inner()->update(std::pow(t, static_cast<float>(polynomialOrder())));
}

VLActionEase* VLEasePolynomialIn::reverse() const {
    return reversedAs<VLEasePolynomialOut>(polynomialOrder());
}

RefPtr<VLActionEase> VLEasePolynomialIn::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEasePolynomialIn>::make(inner, polynomialOrder());
}

VLEasePolynomialOut* VLEasePolynomialOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEasePolynomialOut>(inner) : nullptr;
}

void VLEasePolynomialOut::update(float t) {
    // The base is negative before the end, which std::pow accepts because the exponent is a whole
    // number.
    const float p = std::pow(t - 1, static_cast<float>(polynomialOrder()));
    // An odd power keeps the minus sign and an even one drops it. At t = 0.5, order 3 gives -0.125
    // + 1 = 0.875 and order 6 gives 1 - 0.015625 = 0.984375.
    inner()->update(hasInflection() ? p + 1 : 1 - p);
}

VLActionEase* VLEasePolynomialOut::reverse() const {
    return reversedAs<VLEasePolynomialIn>(polynomialOrder());
}

RefPtr<VLActionEase> VLEasePolynomialOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEasePolynomialOut>::make(inner, polynomialOrder());
}

VLEasePolynomialInOut* VLEasePolynomialInOut::actionWithAction(VLActionInterval* inner) {
    return canEase(inner) ? newAutoreleased<VLEasePolynomialInOut>(inner) : nullptr;
}

void VLEasePolynomialInOut::update(float t) {
    const float n = static_cast<float>(polynomialOrder());
    const float k = intersetValue();
    // With order 6, t = 0.25 gives 0.5 / 64 = 0.0078125.
    if (t < 0.5f) {
        inner()->update(std::pow(k * t, n));
        return;
    }
    // The same scale measured back from the end, so t = 0.5 gives 0.5 on this side too.
    const float p = std::pow(k * (t - 1), n);
    inner()->update(hasInflection() ? p + 1 : 1 - p);
}

RefPtr<VLActionEase> VLEasePolynomialInOut::withInner(VLActionInterval* inner) const {
    return RefPtr<VLEasePolynomialInOut>::make(inner, polynomialOrder());
}
