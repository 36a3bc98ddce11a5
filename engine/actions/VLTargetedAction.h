#pragma once

#include "engine/core/time/VLActionInterval.h"

// Runs an action on another node than the one it was started on, so that one timeline can move several
// nodes. The forced target is retained.
class VLTargetedAction : public VLActionInterval {
public:
    // The action is required.
    VLTargetedAction(Ref* forcedTarget, VLFiniteTimeAction* action);
    // Null (and a log line) for a null action.
    [[nodiscard]] static VLTargetedAction* actionWithTarget(Ref* forcedTarget, VLFiniteTimeAction* action);

    Ref* forcedTarget() const { return _forcedTarget.get(); }
    void setForcedTarget(Ref* target) { _forcedTarget = target; }
    VLFiniteTimeAction* action() const { return _action.get(); }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    // Stops the held action only.
    void stop() override;
    void update(float t) override;

private:
    RefPtr<Ref> _forcedTarget;
    RefPtr<VLFiniteTimeAction> _action;
};
