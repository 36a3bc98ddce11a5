/*
 * Adds up the tick times given to update, calls trigger when the delay or the interval is reached,
 * and calls cancel once a finite repeat count is used up. Setting the timer up again returns it to
 * the unarmed state, so the next tick adds no time.
 */
#include "engine/core/time/VLTimer.h"

#include "engine/core/time/VLScheduler.h"

void VLTimer::setupTimerWithInterval(float interval, VLRepeatCount repeat, VLDelay delay) {
    _elapsed = -1;
    _nTimesExecuted = 0;
    _interval = interval;
    _delay = delay.seconds;
    _useDelay = delay.seconds > 0;
    _repeat = repeat.times;
    _runForever = repeat.times == RepeatForever.times;
}

void VLTimer::update(float dt) {
    if (_elapsed == -1) {
        _elapsed = 0;
        _nTimesExecuted = 0;
        return;
    }
    if (_runForever && !_useDelay) {
        _elapsed += dt;
        if (_elapsed >= _interval) {
            // Fires before the reset, since a call-back may be handed elapsed().
            trigger();
            _elapsed = 0;
        }
        return;
    }
    _elapsed += dt;
    if (_useDelay) {
        if (_elapsed >= _delay) {
            trigger();
            // The overshoot counts towards the first interval: a delay of 2 reached at 2.5 leaves
            // 0.5.
            _elapsed -= _delay;
            _nTimesExecuted += 1;
            _useDelay = false;
        }
    } else if (_elapsed >= _interval) {
        trigger();
        _elapsed = 0;
        _nTimesExecuted += 1;
    }
    // With a repeat of 2, the third firing makes the count 3 and cancels.
    if (!_runForever && _nTimesExecuted > _repeat)
        cancel();
}

void VLTimer::setScheduler(VLScheduler* scheduler) {
    _scheduler = scheduler;
}

VLScheduler* VLTimer::scheduler() const {
    return _scheduler.get();
}
