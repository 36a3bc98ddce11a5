#include "betatest/BKNetworkManager.h"

#include "betatest/BKReachability.h"
#include "betatest/BKURLConnectionOperation.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceEndpoints.h"

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using platform::HttpClient;

namespace {

// The loopback stand-in of the service is always there; reachability speaks of the network beyond.
bool serviceIsOnThisMachine() {
    const auto url = platform::ServiceEndpoints::url(platform::ServiceEndpoints::kBeta);
    return !url || url->starts_with("http://");
}

} // namespace

BKNetworkManager& BKNetworkManager::sharedManager() {
    // Never destroyed: replies and resumptions it queued on the SDK queue may still run while the process
    // exits (its constructor is private, hence the unique_ptr of its own making).
    static BKNetworkManager* const manager =
        std::unique_ptr<BKNetworkManager>(new BKNetworkManager).release();
    return *manager;
}

BKNetworkManager::BKNetworkManager() {
    _networkQueue.setOperationCountObserver([this](std::size_t count) {
        if (count == 0)
            bk_async([this] { _endBackgroundTaskIfAppropriate(); });
    });
    _observeReachability();
}

void BKNetworkManager::_observeReachability() {
    if (serviceIsOnThisMachine())
        return;
    const BKReachability reachability = BKReachability::reachabilityForInternetConnection();
    _handleReachabilityStatus(reachability.status());
    _reach = platform::NetworkReachability::shared().observe(
        bk_sdk_queue(), [this, reachability](std::uint32_t flags) {
            _handleReachabilityStatus(reachability.statusForFlags(flags));
        });
}

void BKNetworkManager::_testReset() {
    _reach.reset();
    _networkQueue.cancelAllOperations();
    ++_generation;
    _pauseCounter = 0;
    _paused = false;
    _pausedForReachability = false;
    _networkQueue.setSuspended(false);
    _endBackgroundTaskIfAppropriate();
    _timeout = 60;
    _observeReachability();
}

BKNetworkManager::~BKNetworkManager() {
    _reach.reset();
    _networkQueue.setOperationCountObserver({});
    _networkQueue.cancelAllOperations();
    _endBackgroundTaskIfAppropriate();
}

bool BKNetworkManager::_isResponseASuccess(const HttpClient::Response& response) {
    return response.error == HttpClient::Error::None && response.status >= 200 && response.status <= 299;
}

bool BKNetworkManager::_shouldPauseAndRetryFailedFileSend(const HttpClient::Response& response, int error) {
    switch (error) {
    case BKURLConnectionOperation::TimedOut:
    case BKURLConnectionOperation::NetworkConnectionLost:
    case BKURLConnectionOperation::NotConnectedToInternet:
    case BKURLConnectionOperation::CallIsActive:
        return true;
    default:
        break;
    }
    return error == BKURLConnectionOperation::None && response.status >= 500 && response.status <= 599;
}

RefPtr<BKURLConnectionOperation> BKNetworkManager::_createFileOperationForFile(const std::string& path,
                                                                               const std::string& url) {
    HttpClient::Request request;
    request.method = "POST";
    request.url = url;
    request.timeout = _timeout;
    request.queue = bk_sdk_queue();
    request.headers = {{"Content-Type", "application/x-msgpack"}};
    return BKURLConnectionOperation::initWithRequest(
        std::move(request), path,
        [this, path, url](BKURLConnectionOperation*, const HttpClient::Bytes&,
                          const HttpClient::Response& response, int error) {
            if (_isResponseASuccess(response)) {
                ::unlink(path.c_str());
                return;
            }
            _pauseQueueForABit();
            if (_shouldPauseAndRetryFailedFileSend(response, error))
                sendFile(path, url, platform::OperationQueue::Low);
            else
                bk_log_format(
                    "BetaKit: The service refused a queue file (status %d); it is sent again at the next "
                    "start",
                    response.status);
        });
}

void BKNetworkManager::sendFile(const std::string& path, const std::string& url, int priority) {
    addNetworkOperation(_createFileOperationForFile(path, url), priority);
}

void BKNetworkManager::addNetworkOperation(const RefPtr<BKURLConnectionOperation>& operation, int priority) {
    if (!operation)
        return;
    _networkQueue.add([operation] { operation->start(); }, priority);
    _startBackgroundTaskIfAppropriate();
}

void BKNetworkManager::_setPaused(bool paused) {
    _pauseCounter += paused ? 1 : -1;
    if (paused && _pauseCounter == 1) {
        _paused = true;
        _endBackgroundTaskIfAppropriate();
    } else if (!paused && _pauseCounter == 0) {
        _paused = false;
        _startBackgroundTaskIfAppropriate();
    }
    _networkQueue.setSuspended(_paused);
}

void BKNetworkManager::_pauseQueueForABit() {
    _setPaused(true);
    bk_sdk_queue()->after(kPauseSeconds, [this, generation = _generation] {
        if (generation == _generation)
            _setPaused(false);
    });
}

void BKNetworkManager::_handleReachabilityStatus(int status) {
    if (status == BKReachability::NotReachable && !_pausedForReachability) {
        _pausedForReachability = true;
        _setPaused(true);
    } else if (status != BKReachability::NotReachable && _pausedForReachability) {
        _pausedForReachability = false;
        _setPaused(false);
    }
}

void BKNetworkManager::_startBackgroundTaskIfAppropriate() {
    if (_networkQueue.operationCount() == 0 || _paused ||
        _backgroundTaskID != platform::ApplicationState::kInvalidBackgroundTask)
        return;
    _backgroundTaskID = platform::ApplicationState::shared().beginBackgroundTask({});
}

void BKNetworkManager::_endBackgroundTaskIfAppropriate() {
    if (_backgroundTaskID == platform::ApplicationState::kInvalidBackgroundTask)
        return;
    platform::ApplicationState::shared().endBackgroundTask(_backgroundTaskID);
    _backgroundTaskID = platform::ApplicationState::kInvalidBackgroundTask;
}
