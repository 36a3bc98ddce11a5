/*
 * Keeps one shared beater whose main-queue timer re-arms itself on each tick and then posts the
 * notification. One lock guards the shared slot, and the instance's own mutex guards its timer and
 * interval.
 */
#include "analytics/telemetry/TelemetryHeartBeater.h"

#include "platform/core/NotificationCenter.h"

namespace {

std::mutex& beaterLock() {
    static std::mutex lock;
    return lock;
}

RefPtr<TelemetryHeartBeater>& sharedBeater() {
    static RefPtr<TelemetryHeartBeater> instance;
    return instance;
}

} // namespace

RefPtr<TelemetryHeartBeater> TelemetryHeartBeater::createAndStartInstance(double interval) {
    std::lock_guard lock(beaterLock());
    if (!sharedBeater()) {
        sharedBeater() = RefPtr<TelemetryHeartBeater>::make();
        sharedBeater()->start(interval);
    }
    return sharedBeater();
}

RefPtr<TelemetryHeartBeater> TelemetryHeartBeater::instance() {
    std::lock_guard lock(beaterLock());
    return sharedBeater();
}

void TelemetryHeartBeater::cleanup() {
    RefPtr<TelemetryHeartBeater> instance;
    {
        std::lock_guard lock(beaterLock());
        instance = std::move(sharedBeater());
    }
    // Stopped explicitly because other holders may keep the object alive.
    if (instance)
        instance->stop();
}

TelemetryHeartBeater::~TelemetryHeartBeater() {
    stop();
}

void TelemetryHeartBeater::start(double interval) {
    // Must come before the lock, since stop() takes the same non-recursive mutex.
    stop();
    std::lock_guard lock(_mutex);
    _interval = interval;
    scheduleNext();
}

void TelemetryHeartBeater::stop() {
    std::lock_guard lock(_mutex);
    if (_timer)
        platform::DispatchQueue::main().cancel(*_timer);
    _timer.reset();
}

// The caller holds _mutex.
void TelemetryHeartBeater::scheduleNext() {
    // The task holds only a pointer: the instance cancels it before it goes away.
    _timer = platform::DispatchQueue::main().after(_interval, [this] {
        {
            std::lock_guard lock(_mutex);
            // An empty timer means stop() won the race for the mutex after this task had begun.
            if (!_timer)
                return;
            scheduleNext();
        }
        // Posted with the mutex released, so an observer may call stop() or start() without
        // deadlock.
        heartBeat();
    });
}

void TelemetryHeartBeater::heartBeat() {
    platform::NotificationCenter::defaultCenter().post(_notification);
}
