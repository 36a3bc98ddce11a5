#pragma once

#include "platform/core/ApplicationState.h"
#include "platform/core/HttpClient.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <memory>
#include <string>

class BKURLConnectionOperation;

// Posts the event queue's files to the beta service one at a time, from an operation queue that takes the
// highest priority first. 2xx removes the file. Any failure pauses the queue for 30 s (on the SDK queue's
// clock); a time-out, a lost or missing connection, an active call or a 5xx sends the file again at low
// priority once the queue resumes; any other failure (a 404) keeps the file for the next start. While the
// service's host cannot be reached the queue stays paused. Its state lives on the SDK queue.
class BKNetworkManager {
public:
    static constexpr double kPauseSeconds = 30;
    static constexpr const char* kQueueName = "BetaKit Network Connection Operation Queue";

    static BKNetworkManager& sharedManager();
    ~BKNetworkManager();

    void sendFile(const std::string& path, const std::string& url,
                  int priority = platform::OperationQueue::Normal);
    void addNetworkOperation(const RefPtr<BKURLConnectionOperation>& operation, int priority);

    // The reply time limit of later requests (60 s; tests shorten it).
    void setTimeout(double seconds) { _timeout = seconds; }
    bool isPaused() const { return _paused; }
    std::size_t operationCount() const { return _networkQueue.operationCount(); }
    void waitUntilAllOperationsAreFinished() { _networkQueue.waitUntilAllOperationsAreFinished(); }
    // Drops the requests that have not started.
    void cancelAllOperations() { _networkQueue.cancelAllOperations(); }
    // The requests running finish, then the network queue's thread ends (BetaKit::stop).
    void stop() { _networkQueue.stop(); }
    // Unpaused, with no request queued, the first time limit, and reachability observed as at the start;
    // a pause from before ends nothing later (BetaKit::_testReset, on the SDK queue).
    void _testReset();

    static bool _isResponseASuccess(const platform::HttpClient::Response& response);
    static bool _shouldPauseAndRetryFailedFileSend(const platform::HttpClient::Response& response, int error);
    void _setPaused(bool paused);
    void _pauseQueueForABit();
    void _handleReachabilityStatus(int status);

private:
    BKNetworkManager();
    RefPtr<BKURLConnectionOperation> _createFileOperationForFile(const std::string& path,
                                                                 const std::string& url);
    void _startBackgroundTaskIfAppropriate();
    void _endBackgroundTaskIfAppropriate();
    void _observeReachability();

    platform::OperationQueue _networkQueue{kQueueName, 1};
    bool _paused = false;
    std::int32_t _pauseCounter = 0;
    // Counts the resets: a pause's end belongs to the count it was made in.
    std::uint64_t _generation = 0;
    platform::ApplicationState::BackgroundTaskId _backgroundTaskID =
        platform::ApplicationState::kInvalidBackgroundTask;
    bool _pausedForReachability = false;
    platform::NetworkReachability::Observation _reach;
    double _timeout = 60;
};
