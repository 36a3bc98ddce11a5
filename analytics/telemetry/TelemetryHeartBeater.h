#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <mutex>
#include <optional>

// A pulse for the analytics component: "TelemetryHeartBeatNotification" on the main queue every interval
// (1 s at the component's start) until stopped. One per process.
//
//     TelemetryHeartBeater::createAndStartInstance(1.0);
class TelemetryHeartBeater : public Ref {
public:
    static constexpr const char* kHeartBeatNotification = "TelemetryHeartBeatNotification";

    // Made and started once; later calls return it unchanged.
    static RefPtr<TelemetryHeartBeater> createAndStartInstance(double interval);
    static RefPtr<TelemetryHeartBeater> instance();
    // Stops the pulse and lets the instance go (the next create makes a fresh one).
    static void cleanup();

    ~TelemetryHeartBeater() override;

    void start(double interval);
    void stop();
    void heartBeat();

private:
    void scheduleNext();

    std::mutex _mutex;
    double _interval = 1.0;
    std::optional<platform::DispatchQueue::TaskId> _timer;
    // Built once, so that a tick makes no notification of its own.
    const platform::Notification _notification{kHeartBeatNotification, nullptr, {}};
};
