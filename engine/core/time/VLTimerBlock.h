/*
 * Declares the timer that carries a std::function along with the key and target its cancellation
 * passes to the scheduler. The base timer decides when trigger and cancel run.
 */
#pragma once

#include "engine/core/time/VLTimer.h"

#include <functional>
#include <string>

// A timer that calls a block, found again by its key and target.
class VLTimerBlock : public VLTimer {
public:
    using Block = std::function<void(float elapsed)>;

    VLTimerBlock(Ref* target, float interval, VLRepeatCount repeat, VLDelay delay, std::string key,
                 Block block);

    [[nodiscard]] static VLTimerBlock* timerWithTarget(Ref* target, float interval, std::string key,
                                                       Block block);

    Ref* target() const { return _target.get(); }
    const std::string& key() const { return _key; }

    std::string description() const override;
    void trigger() override;
    void cancel() override;

private:
    // Weak, so the timer does not keep its target alive.
    WeakRef<Ref> _target;
    std::string _key;
    Block _block;
};
