#pragma once

#include "engine/core/time/VLFiniteTimeAction.h"

// An action spread over its duration: it turns frame time into progress from 0 to 1 for update(). The
// first step after a start drops its time, so update() always sees 0 first; the action is done on the
// frame its time reaches the duration, after update(1) on that same frame. There is no interval action
// without a duration, so there is no default constructor.
class VLActionInterval : public VLFiniteTimeAction {
public:
    // The duration given to a zero duration, so that progress never divides by zero.
    static constexpr float MinimumDuration = 1.1920929e-7f;

    explicit VLActionInterval(float duration);
    [[nodiscard]] static VLActionInterval* actionWithDuration(float duration);

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void step(float dt) override;
    bool isDone() const override { return _elapsed >= duration(); }
    VLActionInterval* reverse() const override { return nullptr; }

    // The strength of an effect, driven by the amplitude wrappers of the grid actions; actions without an
    // amplitude throw VLException "IntervalAction (Amplitude)".
    virtual void setAmplitudeRate(float rate);
    virtual float getAmplitudeRate() const;

    float elapsed() const { return _elapsed; }
    bool isFirstTick() const { return _firstTick; }

private:
    float _elapsed = 0;
    bool _firstTick = true;
};
