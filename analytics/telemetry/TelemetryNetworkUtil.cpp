/*
 * Keeps one process-wide record of the network status, the last network error and the service
 * URLs, and derives from it where to send and whether sending is likely to work. The public
 * methods take the record's lock themselves, so callers need none. `initNetworkReachability` reads
 * the first status and subscribes to changes; each notification then leads to
 * `updateNetworkStatus`, which reads the status again and announces it. `cleanup` drops the
 * subscription and restores the defaults, after which the set-up can run again.
 */
#include "analytics/telemetry/TelemetryNetworkUtil.h"

#include "analytics/telemetry/TelemetryReachability.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/HttpClient.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceEndpoints.h"

#include <atomic>
#include <mutex>

namespace {

struct NetworkState {
    // Guards the fields below. It is recursive, so code reached on the same thread while it is
    // held may lock it again.
    std::recursive_mutex mutex;
    bool initialised = false;
    // Starts false, so until a status has been read the network counts as reachable although
    // `networkStatus` says NoNetwork.
    bool notReachable = false;
    std::uint32_t networkStatus = TelemetryNetworkUtil::NoNetwork;
    RefPtr<TelemetryReachability> hostReachability;
    platform::NotificationCenter::Subscription subscription;
    // The three URLs are empty until a caller sets one; empty means that the service endpoint is
    // used.
    std::optional<std::string> serverUrl;
    std::optional<std::string> adServerUrl;
    std::optional<std::string> adLogServerUrl;
    bool secure = true;
    bool production = true;
    std::optional<TelemetryNetworkUtil::Error> lastError;
    // Limits the missing-endpoint message to one until `cleanup` resets it.
    bool missingEndpointLogged = false;
};

NetworkState& state() {
    // The watcher and the notification centre that the state's reachability observes are made first, so
    // that they are destroyed after it at exit.
    [[maybe_unused]] static const bool dependenciesFirst =
        (platform::NetworkReachability::shared(), platform::NotificationCenter::defaultCenter(), true);
    static NetworkState shared;
    return shared;
}

// Its address, not its value, identifies the sender of the status notification.
const int kSenderTag = 0;

// The service's URL for a path: the one a caller set, else the endpoint's; in its https form while secure
// transport is on, unless it is plain http the transport rule allows (loopback).
std::optional<std::string> serviceUrl(const std::optional<std::string>& given, const char* path) {
    std::optional<std::string> url =
        given ? given : platform::ServiceEndpoints::url(platform::ServiceEndpoints::kAnalytics, path);
    if (!url)
        return std::nullopt;
    // The flag is read in a lambda so that the lock is released before the URL is worked on.
    const bool secure = [] {
        std::lock_guard lock(state().mutex);
        return state().secure;
    }();
    constexpr std::string_view kHttp = "http://", kHttps = "https://";
    if (secure && url->starts_with(kHttp) && !platform::HttpClient::allowed(*url))
        return std::string(kHttps) + url->substr(kHttp.size());
    // The same exchange the other way when secure transport is off, for endpoint URLs and
    // caller-set ones alike.
    if (!secure && url->starts_with(kHttps))
        return std::string(kHttp) + url->substr(kHttps.size());
    return url;
}

// A URL a caller set, read under the lock.
std::optional<std::string> given(std::optional<std::string> NetworkState::*field) {
    std::lock_guard lock(state().mutex);
    // Returned by value, so the copy is made while the lock is still held. The member pointer lets
    // one function serve all three URL fields.
    return state().*field;
}

// Reachability's status 0/1/2 as the network state.
void applyStatus(TelemetryReachability::NetworkStatus status) {
    // Callers hold the lock. Both fields are set from one status, so that they agree:
    // ReachableViaWWAN gives 3 and ReachableViaWiFi gives 2, both with `notReachable` false.
    NetworkState& s = state();
    s.notReachable = status == TelemetryReachability::NotReachable;
    s.networkStatus = status == TelemetryReachability::ReachableViaWWAN   ? TelemetryNetworkUtil::MobileData
                      : status == TelemetryReachability::ReachableViaWiFi ? TelemetryNetworkUtil::WiFi
                                                                          : TelemetryNetworkUtil::NoNetwork;
}

} // namespace

// Passing none clears the error. One in the network domain keeps `isNetworkLikelyNotReachable`
// answering true until it is cleared or replaced by an error of another domain.
void TelemetryNetworkUtil::setLastNetworkOperationError(std::optional<Error> error) {
    std::lock_guard lock(state().mutex);
    state().lastError = std::move(error);
}

std::optional<TelemetryNetworkUtil::Error> TelemetryNetworkUtil::lastNetworkOperationError() {
    std::lock_guard lock(state().mutex);
    return state().lastError;
}

void TelemetryNetworkUtil::setNetworkLikelyNotReachable() {
    setLastNetworkOperationError(
        Error{TelemetryHTTPResponse::kNetworkDomain, 1, "network likely not reachable"});
}

bool TelemetryNetworkUtil::isNetworkLikelyNotReachable() {
    // `serverURL` takes and releases the lock itself, so it is asked before this function locks.
    if (!serverURL()) {
        std::lock_guard lock(state().mutex);
        if (!state().missingEndpointLogged) {
            // Tested and set under one lock, so two threads arriving together do not both log.
            state().missingEndpointLogged = true;
            TelemetryUtil::log(
                "Telemetry: no analytics endpoint (%s): uploads stay stored",
                platform::ServiceEndpoints::variable(platform::ServiceEndpoints::kAnalytics).c_str());
        }
        return true;
    }
    std::lock_guard lock(state().mutex);
    // Only the domain of the last error counts, not its code. An error of another domain leaves
    // the answer to the reachability flag.
    return state().notReachable ||
           (state().lastError && state().lastError->domain == TelemetryHTTPResponse::kNetworkDomain);
}

void TelemetryNetworkUtil::initNetworkReachability() {
    NetworkState& s = state();
    // Held for the whole set-up, so that two threads cannot both pass the test below and subscribe
    // twice.
    std::lock_guard lock(s.mutex);
    if (s.initialised)
        return;
    s.hostReachability = TelemetryReachability::telemetryReachabilityForInternetConnection();
    // Subscribed before the notifier starts, so a change reported right after the start is not
    // missed.
    s.subscription = platform::NotificationCenter::defaultCenter().observe(
        TelemetryReachability::kChangedNotification,
        [](const platform::Notification&) { updateNetworkStatus(); }, s.hostReachability.get());
    s.hostReachability->telemetryStartNotifier();
    const TelemetryReachability::NetworkStatus status =
        TelemetryReachability::telemetryReachabilityForInternetConnection()
            ->telemetryCurrentReachabilityStatus();
    TelemetryUtil::log("initial network status [%d] ========= ", static_cast<int>(status));
    // Sets the starting values without posting the status notification; observers who need the
    // initial state must ask for it.
    applyStatus(status);
    s.initialised = true;
}

bool TelemetryNetworkUtil::networkReachabilityInitialized() {
    std::lock_guard lock(state().mutex);
    return state().initialised;
}

void TelemetryNetworkUtil::updateNetworkStatus() {
    {
        NetworkState& s = state();
        std::lock_guard lock(s.mutex);
        // A notification that arrives after `cleanup` finds no reachability and ends here, with
        // nothing announced.
        if (!s.hostReachability)
            return;
        const TelemetryReachability::NetworkStatus status =
            s.hostReachability->telemetryCurrentReachabilityStatus();
        TelemetryUtil::log("updated network status [%d] ======== ", static_cast<int>(status));
        applyStatus(status);
    }
    // Posted after the block above has released its lock, so that observers do not run under it.
    // It goes out on each update, even when the status read is the same as before.
    platform::NotificationCenter::defaultCenter().post(kStatusChangedNotification, {}, notificationSender());
}

bool TelemetryNetworkUtil::isNetworkReachable() {
    // Looks at the reachability flag alone; unlike `isNetworkLikelyNotReachable`, it ignores the
    // last error and a missing endpoint.
    std::lock_guard lock(state().mutex);
    return !state().notReachable;
}

std::uint32_t TelemetryNetworkUtil::networkStatus() {
    std::lock_guard lock(state().mutex);
    return state().networkStatus;
}

const void* TelemetryNetworkUtil::notificationSender() {
    return &kSenderTag;
}

std::optional<std::string> TelemetryNetworkUtil::serverURL() {
    // Worked out anew on each call, so a change of the set URL or of the secure flag shows in the
    // next answer.
    return serviceUrl(given(&NetworkState::serverUrl), kUploadPath);
}

void TelemetryNetworkUtil::setServerURL(std::optional<std::string> url) {
    std::lock_guard lock(state().mutex);
    state().serverUrl = std::move(url);
}

std::optional<std::string> TelemetryNetworkUtil::adServerUrl() {
    return serviceUrl(given(&NetworkState::adServerUrl), kAdPath);
}

void TelemetryNetworkUtil::setAdServerUrl(std::optional<std::string> url) {
    std::lock_guard lock(state().mutex);
    if (state().adServerUrl != url)
        state().adServerUrl = std::move(url);
}

std::optional<std::string> TelemetryNetworkUtil::adLogServerUrl() {
    return serviceUrl(given(&NetworkState::adLogServerUrl), kAdLogPath);
}

void TelemetryNetworkUtil::setAdLogServerUrl(std::optional<std::string> url) {
    std::lock_guard lock(state().mutex);
    if (state().adLogServerUrl != url)
        state().adLogServerUrl = std::move(url);
}

void TelemetryNetworkUtil::setSecureTransportEnabled(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().secure = enabled;
}

bool TelemetryNetworkUtil::secureTransportEnabled() {
    std::lock_guard lock(state().mutex);
    return state().secure;
}

void TelemetryNetworkUtil::setAppCloudServerToStaging(bool staging) {
    std::lock_guard lock(state().mutex);
    state().production = !staging;
}

// Chooses between two fixed URLs that do not pass through `serviceUrl`, so the secure flag has no
// effect on them.
std::string TelemetryNetworkUtil::appCloudServerUrl() {
    std::lock_guard lock(state().mutex);
    return state().production ? kAppCloudProductionUrl : kAppCloudStagingUrl;
}

void TelemetryNetworkUtil::cleanup() {
    // Both are moved out under the lock and destroyed on return, after the block has released it,
    // so their destructors do not run under it. Locals go in reverse order: the subscription ends
    // before the reachability object it observes is let go.
    RefPtr<TelemetryReachability> reachability;
    platform::NotificationCenter::Subscription subscription;
    {
        NetworkState& s = state();
        std::lock_guard lock(s.mutex);
        reachability = std::move(s.hostReachability);
        subscription = std::move(s.subscription);
        // Lets a later `initNetworkReachability` set everything up again.
        s.initialised = false;
        s.notReachable = false;
        s.networkStatus = NoNetwork;
        s.serverUrl.reset();
        s.adServerUrl.reset();
        s.adLogServerUrl.reset();
        s.secure = true;
        s.production = true;
        s.lastError.reset();
        s.missingEndpointLogged = false;
    }
}
