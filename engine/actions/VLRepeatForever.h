#pragma once

#include "engine/core/time/VLActionInterval.h"

// Repeats an interval action without end, carrying the time that ran past each end into the next round.
class VLRepeatForever : public VLAction {
public:
    explicit VLRepeatForever(VLActionInterval* action);
    // Null (and a log line) for a null action.
    [[nodiscard]] static VLRepeatForever* actionWithAction(VLActionInterval* action);

    VLActionInterval* innerAction() const { return _innerAction.get(); }
    void setInnerAction(VLActionInterval* action) { _innerAction = action; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    // Null when the inner action has no reverse.
    VLRepeatForever* reverse() const;

private:
    RefPtr<VLActionInterval> _innerAction;
};
