/*
 * Keeps one shared accelerometer, made on first request, and passes readings straight to its
 * delegate. The update interval is only stored here: it does not hold back readings.
 */
#include "engine/nodes/VLAccelerometer.h"

#include "platform/core/Log.h"

#include <cmath>

namespace {

RefPtr<VLAccelerometer>& sharedSlot() {
    static RefPtr<VLAccelerometer> shared;
    return shared;
}

} // namespace

VLAccelerometer* VLAccelerometer::sharedAccelerometer() {
    RefPtr<VLAccelerometer>& shared = sharedSlot();
    if (!shared)
        shared = RefPtr<VLAccelerometer>::make();
    return shared.get();
}

void VLAccelerometer::purgeSharedAccelerometer() {
    // The next request makes a new instance, with no delegate and an interval of 0.
    sharedSlot().reset();
}

void VLAccelerometer::setUpdateInterval(double seconds) {
    // NaN needs the finite test, because NaN < 0 is false.
    if (!std::isfinite(seconds) || seconds < 0) {
        platform::Log::warning("VLAccelerometer: update interval %g s refused", seconds);
        return;
    }
    _updateInterval = seconds;
}

void VLAccelerometer::accelerate(const VLAcceleration& acceleration) {
    if (VLAccelerometerDelegate* delegate = _delegate.get())
        delegate->accelerometer(acceleration);
}
