#pragma once

#include "engine/core/time/VLActionInterval.h"

// Runs an interval action at a changed rate: its frame time is multiplied by the speed.
class VLSpeed : public VLAction {
public:
    VLSpeed(VLActionInterval* action, float speed);
    // Null (and a log line) for a null action.
    [[nodiscard]] static VLSpeed* actionWithAction(VLActionInterval* action, float speed);

    VLActionInterval* innerAction() const { return _innerAction.get(); }
    void setInnerAction(VLActionInterval* action) { _innerAction = action; }
    float speed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    // Null when the inner action has no reverse.
    VLSpeed* reverse() const;

private:
    RefPtr<VLActionInterval> _innerAction;
    float _speed;
};
