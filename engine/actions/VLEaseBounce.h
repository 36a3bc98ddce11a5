#pragma once

#include "engine/actions/VLActionEase.h"

// Eases that bounce like a dropped ball: three shrinking bounces before they settle.
class VLEaseBounce : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseBounce* actionWithAction(VLActionInterval* inner);

    // The falling ball: 0 at t = 0, 1 at t = 1, touching 1 between its bounces.
    static float bounceTime(float t);

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

class VLEaseBounceIn : public VLEaseBounce {
public:
    using VLEaseBounce::VLEaseBounce;
    [[nodiscard]] static VLEaseBounceIn* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

class VLEaseBounceOut : public VLEaseBounce {
public:
    using VLEaseBounce::VLEaseBounce;
    [[nodiscard]] static VLEaseBounceOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// Its reverse is the same curve.
class VLEaseBounceInOut : public VLEaseBounce {
public:
    using VLEaseBounce::VLEaseBounce;
    [[nodiscard]] static VLEaseBounceInOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};
