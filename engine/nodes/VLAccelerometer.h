#pragma once

#include "engine/core/base/VLDelegate.h"
#include "platform/core/RefPtr.h"

// One reading of the device's acceleration, in g along the screen's axes.
struct VLAcceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

// What receives the shared accelerometer's readings (layers that enable it).
class VLAccelerometerDelegate {
public:
    virtual void accelerometer(const VLAcceleration& acceleration) = 0;

protected:
    VLAccelerometerDelegate() = default;
    ~VLAccelerometerDelegate() = default;
};

// The device accelerometer as the engine sees it: one delegate at a time and an update interval. Nothing
// here reads hardware; the input layer of the application feeds readings in through `accelerate`.
class VLAccelerometer : public Ref {
public:
    static VLAccelerometer* sharedAccelerometer();
    static void purgeSharedAccelerometer();

    // Not retained. Null clears it.
    void setDelegate(VLDelegate<VLAccelerometerDelegate> delegate) { _delegate = delegate; }
    VLAccelerometerDelegate* delegate() const { return _delegate.get(); }
    double updateInterval() const { return _updateInterval; }
    // Negative or non-finite intervals are refused with a log line.
    void setUpdateInterval(double seconds);

    // Hands a reading to the delegate, if there is one.
    void accelerate(const VLAcceleration& acceleration);

private:
    VLDelegate<VLAccelerometerDelegate> _delegate;
    double _updateInterval = 0;
};
