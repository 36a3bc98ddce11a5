#pragma once

#include "platform/core/DispatchClock.h"

#include <atomic>

namespace platform {

// A clock that moves only when told to; advancing it wakes every queue waiting on it, and the tasks now
// due run (worker queues at once, the main queue at its next drain).
class ManualClock : public DispatchClock {
public:
    TimePoint now() const override { return TimePoint(Duration(_ticks.load())); }
    void advance(Duration by);
    void advanceSeconds(double seconds);

private:
    std::atomic<Duration::rep> _ticks{0};
};

} // namespace platform
