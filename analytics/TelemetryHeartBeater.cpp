/*
 * Posts a notification at a fixed interval through one shared instance, which a class-wide lock
 * guards. start arms a timer on the main queue, and each firing arms the next one before it posts.
 * stop and cleanup end the chain.
 */
#include "analytics/TelemetryHeartBeater.h"

#include "platform/NotificationCenter.h"

namespace {

std::mutex& classLock() {
    static std::mutex lock;
    return lock;
}

RefPtr<TelemetryHeartBeater>& sharedInstance() {
    static RefPtr<TelemetryHeartBeater> instance;
    return instance;
}

} // namespace

RefPtr<TelemetryHeartBeater> TelemetryHeartBeater::createAndStartInstance(double interval) {
    std::lock_guard lock(classLock());
    // While an instance exists, a further call returns it and ignores the new interval.
    if (!sharedInstance()) {
        sharedInstance() = RefPtr<TelemetryHeartBeater>::make();
        sharedInstance()->start(interval);
    }
    return sharedInstance();
}

RefPtr<TelemetryHeartBeater> TelemetryHeartBeater::instance() {
    std::lock_guard lock(classLock());
    return sharedInstance();
}

void TelemetryHeartBeater::cleanup() {
    RefPtr<TelemetryHeartBeater> instance;
    {
        std::lock_guard lock(classLock());
        instance = std::move(sharedInstance());
    }
    if (instance)
        instance->stop();
}

TelemetryHeartBeater::~TelemetryHeartBeater() {
    stop();
}

void TelemetryHeartBeater::start(double interval) {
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

void TelemetryHeartBeater::scheduleNext() {
    // The task holds only a pointer: the instance cancels it before it goes away.
    _timer = platform::DispatchQueue::main().after(_interval, [this] {
        {
            std::lock_guard lock(_mutex);
            // stop may have cleared _timer after this task began; arming another one would restart
            // the beat.
            if (!_timer)
                return;
            scheduleNext();
        }
        // Runs outside _mutex, so code reached by the post can call stop without locking twice.
        heartBeat();
    });
}

void TelemetryHeartBeater::heartBeat() {
    platform::NotificationCenter::defaultCenter().post(_notification);
}
