/*
 * Moves the tick count first and notifies after, so that whoever wakes reads the new time.
 */
#include "platform/core/ManualClock.h"

namespace platform {

void ManualClock::advance(Duration by) {
    _ticks.fetch_add(by.count());
    notifyTimeChanged();
}

void ManualClock::advanceSeconds(double seconds) {
    advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
}

} // namespace platform
