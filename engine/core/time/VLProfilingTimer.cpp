/*
 * Times stretches of code with the steady clock, which changes to the system time do not move: a
 * start or reset stores the starting instant, and each stop adds the time since then to the
 * totals, average and extremes that the description prints.
 */
#include "engine/core/time/VLProfilingTimer.h"

#include <algorithm>
#include <cstdio>

VLProfilingTimer::VLProfilingTimer(std::string name) : _name(std::move(name)) {
    reset();
}

void VLProfilingTimer::initWithName(const std::string& name) {
    _name = name;
    reset();
}

void VLProfilingTimer::reset() {
    _numberOfCalls = 0;
    _averageTime = 0;
    _totalTime = 0;
    _minTime = 10000;
    _maxTime = 0;
    _startTime = std::chrono::steady_clock::now();
}

void VLProfilingTimer::start() {
    _startTime = std::chrono::steady_clock::now();
}

// The starting instant stays as it was, so a second stop without a new start counts the first
// stretch again.
void VLProfilingTimer::stop() {
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _startTime).count();
    ++_numberOfCalls;
    _totalTime += milliseconds;
    _averageTime = _totalTime / static_cast<double>(_numberOfCalls);
    _minTime = std::min(_minTime, milliseconds);
    _maxTime = std::max(_maxTime, milliseconds);
}

std::string VLProfilingTimer::description() const {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s ::\tavg: %fms,\tmin: %fms,\tmax: %fms,\ttotal: %.2fs,\tnr calls: %ld", _name.c_str(),
                  _averageTime, _minTime, _maxTime, _totalTime / 1000.0, static_cast<long>(_numberOfCalls));
    return text;
}
