#pragma once

#include "engine/core/time/VLActionInterval.h"

// Drives the strength of another grid effect over time: each update sets the wrapped effect's amplitude
// rate to a factor of t raised to `rate`, then updates it. The wrapped action is never stopped by these.
class VLAmplitudeWrapper : public VLActionInterval {
public:
    float rate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }
    VLActionInterval* other() const { return _other.get(); }

    void startWithTarget(Ref* target) override;
    void update(float t) override;

protected:
    // The action is required.
    VLAmplitudeWrapper(VLActionInterval* action, float duration);
    virtual float factor(float t) const = 0;

private:
    RefPtr<VLActionInterval> _other;
    float _rate = 1;
};

// Rises to full strength at half time and falls back.
class VLAccelDeccelAmplitude : public VLAmplitudeWrapper {
public:
    VLAccelDeccelAmplitude(VLActionInterval* action, float duration) : VLAmplitudeWrapper(action, duration) {}
    // Null (and a log line) for a null action.
    [[nodiscard]] static VLAccelDeccelAmplitude* actionWithAction(VLActionInterval* action, float duration);
    RefPtr<VLAction> copy() const override;
    VLActionInterval* reverse() const override;

protected:
    float factor(float t) const override;
};

// Grows from nothing.
class VLAccelAmplitude : public VLAmplitudeWrapper {
public:
    VLAccelAmplitude(VLActionInterval* action, float duration) : VLAmplitudeWrapper(action, duration) {}
    [[nodiscard]] static VLAccelAmplitude* actionWithAction(VLActionInterval* action, float duration);
    RefPtr<VLAction> copy() const override;
    VLActionInterval* reverse() const override;

protected:
    float factor(float t) const override;
};

// Dies away.
class VLDeccelAmplitude : public VLAmplitudeWrapper {
public:
    VLDeccelAmplitude(VLActionInterval* action, float duration) : VLAmplitudeWrapper(action, duration) {}
    [[nodiscard]] static VLDeccelAmplitude* actionWithAction(VLActionInterval* action, float duration);
    RefPtr<VLAction> copy() const override;
    VLActionInterval* reverse() const override;

protected:
    float factor(float t) const override;
};
