/*
 * Keeps the list of running upload requests and ties a background task and the retransmission of
 * stored blocks to it. A request enters through registerNewTask and leaves through unregisterTask,
 * or with all the others through cancelTasks. A success and a returning network both lead to
 * performRetransmitNotSentBlocks, which decides whether the subclass may send now. The list and
 * the flags have no lock, so they belong to the queue; waitForRunningTasks reaches them from
 * outside through sync.
 */
#include "analytics/telemetry/TelemetryDataSenderBase.h"

#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/DispatchQueue.h"

#include <algorithm>
#include <thread>

TelemetryDataSenderBase::TelemetryDataSenderBase(std::shared_ptr<platform::DispatchQueue> queue)
    : _queue(std::move(queue)) {
    // The callback holds a bare this, so it depends on the subscription ending in time:
    // cancelTasks resets it, and as the last declared member it is otherwise destroyed before the
    // other fields here.
    _networkChange = platform::NotificationCenter::defaultCenter().observe(
        TelemetryNetworkUtil::kStatusChangedNotification,
        [this](const platform::Notification&) { networkStatusChanged(); },
        TelemetryNetworkUtil::notificationSender());
}

TelemetryDataSenderBase::~TelemetryDataSenderBase() = default;

void TelemetryDataSenderBase::registerNewTask(const RefPtr<TelemetryHttpAsyncTask>& task) {
    if (!task)
        return;
    _runningTasks.push_back(task);
    startBackgroundTaskTrackingIfNeeded();
}

void TelemetryDataSenderBase::unregisterTask(const RefPtr<TelemetryHttpAsyncTask>& task,
                                             bool completedSuccessfully) {
    if (!task)
        return;
    const auto entry = std::find(_runningTasks.begin(), _runningTasks.end(), task);
    // The task leaves the list before the retransmission below, so that its slot counts as free:
    // with nine running, the list is down to eight and hasOngoingTasksWindow() holds again.
    if (entry != _runningTasks.end())
        _runningTasks.erase(entry);
    if (completedSuccessfully)
        performRetransmitNotSentBlocks();
    // Tested only after the retransmission: requests it registered keep the list filled, and the
    // background task then stays held for them.
    if (_runningTasks.empty()) {
        didCompleteAllTasks();
        stopBackgroundTasksTracking();
    }
}

void TelemetryDataSenderBase::cancelTasks() {
    _cancelled = true;
    _networkChange.reset();
    for (const auto& task : _runningTasks)
        task->cancelTask();
    // Clearing the list here bypasses unregisterTask, so didCompleteAllTasks is not called for
    // cancelled work.
    _runningTasks.clear();
    stopBackgroundTasksTracking();
}

bool TelemetryDataSenderBase::waitForRunningTasks(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::size_t running = 0;
        // The flag is set in the same queue block that counts, so no retransmission can slip in
        // between the two.
        _queue->sync([&] {
            _finishing = true;
            running = _runningTasks.size();
        });
        // On the queue itself no outcome could arrive meanwhile.
        if (running == 0 || platform::DispatchQueue::current() == _queue.get())
            return running == 0;
        // Checked after the count, so even a limit of zero sets the flag and looks once. With 25
        // ms the looks come at about 0, 10, 20 and 30 ms, and the last one gives up.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TelemetryDataSenderBase::startBackgroundTaskTrackingIfNeeded() {
    if (!platform::ApplicationState::isMultitaskingSupported() ||
        _backgroundTask != platform::ApplicationState::kInvalidBackgroundTask)
        return;
    TelemetryUtil::log("Telemetry: start background task");
    _backgroundTask = platform::ApplicationState::shared().beginBackgroundTask(
        [] { TelemetryUtil::log("Telemetry: expiration handler reached"); });
}

void TelemetryDataSenderBase::stopBackgroundTasksTracking() {
    if (_backgroundTask == platform::ApplicationState::kInvalidBackgroundTask)
        return;
    TelemetryUtil::log("Telemetry: stop background task");
    platform::ApplicationState::shared().endBackgroundTask(_backgroundTask);
    // Without this reset the next registered request would take the ended task for a running one
    // and begin none.
    _backgroundTask = platform::ApplicationState::kInvalidBackgroundTask;
}

void TelemetryDataSenderBase::networkStatusChanged() {
    const bool reachable = TelemetryNetworkUtil::isNetworkReachable();
    TelemetryUtil::log("TelemetrySession: networkStatusChanged to %s reachable", reachable ? "" : "not");
    if (!reachable)
        return;
    // The reference keeps the sender alive until the queued block has run. The cancel flag is read
    // inside that block because cancelTasks may run before it.
    RefPtr<TelemetryDataSenderBase> self(this);
    _queue->async([self] {
        if (!self->_cancelled)
            self->performRetransmitNotSentBlocks();
    });
}

void TelemetryDataSenderBase::performRetransmitNotSentBlocks() {
    if (_finishing)
        return;
    if (platform::ApplicationState::shared().state() == platform::ApplicationState::State::Background) {
        TelemetryUtil::log("Telemetry: application is in background, skipping sending data.");
        return;
    }
    retransmitNotSentBlocks();
}
