#pragma once

#include "engine/core/time/VLActionInterval.h"

// A pause in a timeline: it lasts its duration and changes nothing.
class VLDelayTime : public VLActionInterval {
public:
    explicit VLDelayTime(float duration) : VLActionInterval(duration) {}
    [[nodiscard]] static VLDelayTime* actionWithDuration(float duration);

    RefPtr<VLAction> copy() const override;
    void update(float) override {}
    VLDelayTime* reverse() const override;
};
