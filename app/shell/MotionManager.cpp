/*
 * Passes accelerometer readings from a replaceable source to one handler, paced by a repeating
 * timer on the director's scheduler. Starting registers the timer under this object and kTimerKey,
 * and stopping removes it by the same pair; `_active` keeps a second timer from being added.
 */
#include "app/shell/MotionManager.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/Log.h"

#include <cmath>

MotionManager::MotionManager(VLDirector* director) : _director(director) {}

MotionManager::~MotionManager() {
    stopAccelerometerUpdates();
}

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
    // The finiteness test is needed as well: NaN compares false with everything and would pass
    // `seconds <= 0`. A refused value leaves the previous interval in place.
    if (!std::isfinite(seconds) || seconds <= 0) {
        platform::Log::warning("MotionManager: update interval %g s refused", seconds);
        return;
    }
    _interval = seconds;
}

// Called while already running, this swaps the handler and leaves the timer at its old interval.
// With the director gone the handler is stored, but the updates stay inactive.
void MotionManager::startAccelerometerUpdates(Handler handler) {
    _handler = std::move(handler);
    VLDirector* director = _director.get();
    if (!director || _active)
        return;
    _active = true;
    // The scheduler holds a strong reference to its targets; the block reaches this one weakly, and the
    // timer goes when the updates stop.
    WeakRef<MotionManager> self(this);
    director->scheduler()->scheduleBlockForKey(kTimerKey, this, static_cast<float>(_interval),
                                               VLTimer::RepeatForever, VLDelay(0), false, [self](float) {
                                                   if (MotionManager* manager = self.get())
                                                       manager->sample();
                                               });
}

void MotionManager::stopAccelerometerUpdates() {
    if (!_active)
        return;
    _active = false;
    if (VLDirector* director = _director.get())
        director->scheduler()->unscheduleBlockForKey(kTimerKey, this);
}

void MotionManager::sample() {
    const std::optional<VLAcceleration> reading = _source ? _source() : std::nullopt;
    if (_handler)
        _handler(reading);
}
