#pragma once

#include "engine/nodes/VLAccelerometer.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <optional>

class VLDirector;

// The device's motion as the game reads it: an accelerometer sampled at a fixed interval on the main
// thread, by a timer of the director's scheduler. Where the readings come from is its source; a sample
// without a reading (no source, or no sensor behind it) still comes, empty.
class MotionManager : public Ref {
public:
    static constexpr const char* kTimerKey = "accelerometerUpdates";

    using Source = std::function<std::optional<VLAcceleration>()>;
    using Handler = std::function<void(const std::optional<VLAcceleration>& sample)>;

    explicit MotionManager(VLDirector* director);
    ~MotionManager() override;

    double accelerometerUpdateInterval() const { return _interval; }
    // Takes effect at the next start; intervals that are not positive are refused with a log line.
    void setAccelerometerUpdateInterval(double seconds);
    void setSource(Source source) { _source = std::move(source); }

    // Calls `handler` with a sample every interval, from the next interval on, until stopped.
    void startAccelerometerUpdates(Handler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const { return _active; }

private:
    void sample();

    WeakRef<VLDirector> _director;
    double _interval = 0.1;
    Source _source;
    Handler _handler;
    bool _active = false;
};
