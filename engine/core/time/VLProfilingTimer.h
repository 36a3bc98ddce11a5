#pragma once

#include "platform/core/Ref.h"

#include <chrono>
#include <string>

// One named measurement: how often a piece of code ran and how long it took, in milliseconds.
class VLProfilingTimer : public Ref {
public:
    explicit VLProfilingTimer(std::string name);

    void initWithName(const std::string& name);
    // No calls, zero average, total and maximum, a minimum of 10,000 ms, started now.
    void reset();
    // Ends a measurement begun by `start` (or the last reset) and adds it.
    void start();
    void stop();
    std::string description() const override;

    const std::string& name() const { return _name; }
    double averageTime() const { return _averageTime; }
    double minTime() const { return _minTime; }
    double maxTime() const { return _maxTime; }
    double totalTime() const { return _totalTime; }
    unsigned long numberOfCalls() const { return _numberOfCalls; }

private:
    std::string _name;
    std::chrono::steady_clock::time_point _startTime;
    double _averageTime = 0;
    double _minTime = 10000;
    double _maxTime = 0;
    double _totalTime = 0;
    unsigned long _numberOfCalls = 0;
};
