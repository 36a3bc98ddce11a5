#pragma once

#include "analytics/telemetry/TelemetryHttpAsyncTask.h"
#include "analytics/telemetry/TelemetryHttpTaskDelegate.h"

#include "platform/core/ApplicationState.h"
#include "platform/core/NotificationCenter.h"

#include <chrono>
#include <memory>
#include <vector>

namespace platform {
class DispatchQueue;
}

// The part of an upload queue that knows nothing of what it uploads: the running requests, at most nine at
// once, a background task held while any runs, and a retransmission whenever the network comes back. It
// lives on one serial queue, where every operation and every request's outcome runs.
class TelemetryDataSenderBase : public TelemetryHttpTaskDelegate {
public:
    static constexpr std::size_t kMaxRunningTasks = 9;

    explicit TelemetryDataSenderBase(std::shared_ptr<platform::DispatchQueue> queue);
    ~TelemetryDataSenderBase() override;

    const std::shared_ptr<platform::DispatchQueue>& queue() const { return _queue; }
    // Fewer than nine requests running.
    bool hasOngoingTasksWindow() const { return _runningTasks.size() < kMaxRunningTasks; }
    std::size_t runningTaskCount() const { return _runningTasks.size(); }
    const std::vector<RefPtr<TelemetryHttpAsyncTask>>& runningTasks() const { return _runningTasks; }

    void registerNewTask(const RefPtr<TelemetryHttpAsyncTask>& task);
    // After a success the stored blocks go out again; once none runs, the work is done.
    void unregisterTask(const RefPtr<TelemetryHttpAsyncTask>& task, bool completedSuccessfully);
    // Cancels every running request (their outcomes are never told) and stops listening to the network.
    void cancelTasks();
    // For a process about to end, from any thread but the queue's: starts no further request and waits,
    // at most `limit`, until the running ones have their outcome, so that a body the service took is not
    // kept to be sent again. NO when some still ran at the limit.
    bool waitForRunningTasks(std::chrono::milliseconds limit);
    void startBackgroundTaskTrackingIfNeeded();
    void stopBackgroundTasksTracking();
    platform::ApplicationState::BackgroundTaskId backgroundTask() const { return _backgroundTask; }
    // From the network state: a reachable network retransmits on the queue.
    void networkStatusChanged();
    // Nothing while the application is in the background, or once the process waits to end.
    void performRetransmitNotSentBlocks();

    virtual void retransmitNotSentBlocks() = 0;
    virtual void didCompleteAllTasks() = 0;

protected:
    // Set by cancelTasks: outcomes still on their way are ignored.
    bool _cancelled = false;
    // Set by waitForRunningTasks: the process is ending, and what is stored waits for the next start.
    bool _finishing = false;

private:
    std::vector<RefPtr<TelemetryHttpAsyncTask>> _runningTasks;
    platform::ApplicationState::BackgroundTaskId _backgroundTask =
        platform::ApplicationState::kInvalidBackgroundTask;
    std::shared_ptr<platform::DispatchQueue> _queue;
    platform::NotificationCenter::Subscription _networkChange;
};
