#pragma once

#include "engine/actions/VLActionEase.h"

// Eases on powers of two: a slow start or end that is nearly still.

// 2^(10 (t - 1)), exactly 0 at the start.
class VLEaseExponentialIn : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseExponentialIn* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// 1 - 2^(-10 t), exactly 1 at the end.
class VLEaseExponentialOut : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseExponentialOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// The in curve on the first half, the out curve on the second; its reverse is the same curve.
class VLEaseExponentialInOut : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseExponentialInOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};
