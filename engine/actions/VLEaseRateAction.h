#pragma once

#include "engine/actions/VLActionEase.h"

// Eases shaped by a power of the progress. A rate ease made without a rate has rate 0: an ease-in then
// jumps to its end at the first update, which a race screen counts on.
class VLEaseRateAction : public VLActionEase {
public:
    explicit VLEaseRateAction(VLActionInterval* inner, float rate = 0) : VLActionEase(inner), _rate(rate) {}
    [[nodiscard]] static VLEaseRateAction* actionWithAction(VLActionInterval* inner, float rate = 0);

    float rate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    // The inverse rate over the inner reverse.
    VLEaseRateAction* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;

private:
    float _rate;
};

// t^rate.
class VLEaseIn : public VLEaseRateAction {
public:
    using VLEaseRateAction::VLEaseRateAction;
    [[nodiscard]] static VLEaseIn* actionWithAction(VLActionInterval* inner, float rate = 0);
    void update(float t) override;
    VLEaseIn* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// t^(1/rate).
class VLEaseOut : public VLEaseRateAction {
public:
    using VLEaseRateAction::VLEaseRateAction;
    [[nodiscard]] static VLEaseOut* actionWithAction(VLActionInterval* inner, float rate = 0);
    void update(float t) override;
    VLEaseOut* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// The power curve on the first half, mirrored on the second.
class VLEaseInOut : public VLEaseRateAction {
public:
    using VLEaseRateAction::VLEaseRateAction;
    [[nodiscard]] static VLEaseInOut* actionWithAction(VLActionInterval* inner, float rate = 0);
    void update(float t) override;
    // The same rate: the curve is its own mirror.
    VLEaseInOut* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};
