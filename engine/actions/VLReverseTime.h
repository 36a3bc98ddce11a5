#pragma once

#include "engine/core/time/VLActionInterval.h"

// Plays a finite-time action backwards: its progress runs from 1 down to 0.
class VLReverseTime : public VLActionInterval {
public:
    // The action is required.
    explicit VLReverseTime(VLFiniteTimeAction* action);
    // Null (and a log line) for a null action.
    [[nodiscard]] static VLReverseTime* actionWithAction(VLFiniteTimeAction* action);

    VLFiniteTimeAction* other() const { return _other.get(); }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void stop() override;
    void update(float t) override;
    // A copy of the held action: played forwards again.
    VLActionInterval* reverse() const override;

private:
    RefPtr<VLFiniteTimeAction> _other;
};
