#pragma once

#include "engine/core/time/VLActionInterval.h"

// Runs a progress timer's percentage to a value from wherever it stands; a full timer starts from empty.
class VLProgressTo : public VLActionInterval {
public:
    VLProgressTo(float duration, float percent) : VLActionInterval(duration), _to(percent) {}
    [[nodiscard]] static VLProgressTo* actionWithDuration(float duration, float percent);

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

private:
    float _to;
    float _from = 0;
};

// Runs a progress timer's percentage from one value to another.
class VLProgressFromTo : public VLActionInterval {
public:
    VLProgressFromTo(float duration, float from, float to)
        : VLActionInterval(duration), _to(to), _from(from) {}
    [[nodiscard]] static VLProgressFromTo* actionWithDuration(float duration, float from, float to);

    float from() const { return _from; }
    float to() const { return _to; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;
    VLProgressFromTo* reverse() const override;

private:
    float _to;
    float _from;
};
