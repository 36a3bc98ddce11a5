#pragma once

#include "engine/core/time/VLActionInterval.h"

#include <cstdint>

// Runs a finite-time action a number of times over. Each cycle is finished with an update of 1, stopped
// and started again, so a long frame that spans several cycles still completes each. An instant action
// does its work once when the repeat starts (start call-backs) and then once per completed cycle, so its
// count is one less than asked.
class VLRepeat : public VLActionInterval {
public:
    // The action is required.
    VLRepeat(VLFiniteTimeAction* action, std::uint32_t times);
    // Null (and a log line) for a null action.
    [[nodiscard]] static VLRepeat* actionWithAction(VLFiniteTimeAction* action, std::uint32_t times);

    VLFiniteTimeAction* innerAction() const { return _innerAction.get(); }
    void setInnerAction(VLFiniteTimeAction* action) { _innerAction = action; }
    // The cycles to run: one less than asked for an instant action (never below 0).
    std::uint32_t times() const { return _times; }
    std::uint32_t total() const { return _total; }
    bool isActionInstant() const { return _isActionInstant; }

    // Copies and reverses are built with the count that was asked for, so that they run as often as the
    // original.
    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override { return _total == _times; }
    // Null when the inner action has no reverse.
    VLRepeat* reverse() const override;

private:
    float cycleShare() const { return _innerAction->duration() / duration(); }

    RefPtr<VLFiniteTimeAction> _innerAction;
    std::uint32_t _requestedTimes;
    std::uint32_t _times;
    std::uint32_t _total = 0;
    float _nextDt = 0;
    bool _isActionInstant;
};
