#pragma once

#include "engine/actions/VLActionEase.h"

#include <cstdint>

// Eases on t^n (order 6 unless set). Copies and reverses keep the order.
class VLEasePolynomial : public VLActionEase {
public:
    explicit VLEasePolynomial(VLActionInterval* inner, std::uint32_t order = 6);
    [[nodiscard]] static VLEasePolynomial* actionWithAction(VLActionInterval* inner);

    std::uint32_t polynomialOrder() const { return _polynomialOrder; }
    // Also sets whether the curve has an inflection (odd orders) and where the in-out halves meet.
    void setPolynomialOrder(std::uint32_t order);
    float intersetValue() const { return _intersetValue; }
    bool hasInflection() const { return _hasInflection; }

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;

private:
    std::uint32_t _polynomialOrder = 6;
    float _intersetValue = 1.7817974f;
    bool _hasInflection = false;
};

class VLEasePolynomialIn : public VLEasePolynomial {
public:
    using VLEasePolynomial::VLEasePolynomial;
    [[nodiscard]] static VLEasePolynomialIn* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

class VLEasePolynomialOut : public VLEasePolynomial {
public:
    using VLEasePolynomial::VLEasePolynomial;
    [[nodiscard]] static VLEasePolynomialOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// The halves meet at 0.5 at t = 0.5. Its reverse is the same curve.
class VLEasePolynomialInOut : public VLEasePolynomial {
public:
    using VLEasePolynomial::VLEasePolynomial;
    [[nodiscard]] static VLEasePolynomialInOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};
