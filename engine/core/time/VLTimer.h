#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>

class VLScheduler;

// How many times a timer fires after its first firing. Repeat counts and delays are types of their own so
// that a call cannot swap them: as plain numbers they would convert into each other without a word.
struct VLRepeatCount {
    constexpr explicit VLRepeatCount(std::uint32_t times) : times(times) {}
    std::uint32_t times;
};

// Seconds before a timer first fires.
struct VLDelay {
    constexpr explicit VLDelay(float seconds) : seconds(seconds) {}
    float seconds;
};

// An interval timer ticked by the scheduler. Its first tick only arms it; after that it fires once the
// delay (if any) has passed, then every interval, and cancels itself after firing repeat + 1 times unless
// it repeats forever.
class VLTimer : public Ref {
public:
    // The repeat value that never ends.
    static constexpr VLRepeatCount RepeatForever{4294967294u};

    void setupTimerWithInterval(float interval, VLRepeatCount repeat, VLDelay delay);

    void update(float dt);

    float interval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    float elapsed() const { return _elapsed; }
    std::uint32_t timesExecuted() const { return _nTimesExecuted; }

    virtual void trigger() {}
    virtual void cancel() {}

    // The scheduler that ticks the timer, which its cancellation goes to.
    void setScheduler(VLScheduler* scheduler);

protected:
    VLTimer() = default;
    VLScheduler* scheduler() const;

private:
    float _interval = 0;
    float _elapsed = -1;
    bool _runForever = false;
    bool _useDelay = false;
    std::uint32_t _nTimesExecuted = 0;
    std::uint32_t _repeat = 0;
    float _delay = 0;
    WeakRef<VLScheduler> _scheduler;
};
