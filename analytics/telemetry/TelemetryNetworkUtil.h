#pragma once

#include "analytics/telemetry/TelemetryHTTPResponse.h"

#include <cstdint>
#include <optional>
#include <string>

// Where the analytics service is and whether the network can reach it, class state only.
//
// The upload URL is the "analytics" service endpoint (platform::ServiceEndpoints) with "/aas.do", or the URL
// a caller set. Secure transport is on from the start, so the upload takes the https form of its URL; only a
// loopback endpoint given as http keeps it (the one plain http the HTTP client lets through). Without an
// endpoint nothing is sent and the network counts as likely unreachable.
//
// The network status follows the host's reachability: 0 none, 2 Wi-Fi (or any other route), 3 mobile
// data; every change is announced as "TelemetryNetworkStatusChangedNotification" from `notificationSender()`.
class TelemetryNetworkUtil {
public:
    using Error = TelemetryHTTPResponse::Error;

    static constexpr const char* kStatusChangedNotification = "TelemetryNetworkStatusChangedNotification";
    static constexpr const char* kUploadPath = "/aas.do";
    static constexpr const char* kAdPath = "/v11/getAds.do";
    static constexpr const char* kAdLogPath = "/postAdLog.do";
    static constexpr const char* kAppCloudProductionUrl = "https://cloud.analytics.wakeloop.net";
    static constexpr const char* kAppCloudStagingUrl = "https://staging.cloud.analytics.wakeloop.net";
    enum NetworkStatus : std::uint32_t { NoNetwork = 0, WiFi = 2, MobileData = 3 };

    TelemetryNetworkUtil() = delete;

    static void setLastNetworkOperationError(std::optional<Error> error);
    static std::optional<Error> lastNetworkOperationError();
    // Marks the network as failed (kCFErrorDomainCFNetwork, code 1) until a request succeeds.
    static void setNetworkLikelyNotReachable();
    // YES when the network is down, the last request could not connect, or there is no endpoint at all.
    static bool isNetworkLikelyNotReachable();

    // Once: follows the host's reachability from now on (the changes arrive on the main queue).
    static void initNetworkReachability();
    static bool networkReachabilityInitialized();
    // Reads the status again and announces it.
    static void updateNetworkStatus();
    static bool isNetworkReachable();
    static std::uint32_t networkStatus();
    // The object the status notification comes from.
    static const void* notificationSender();

    // The upload URL in the form it is sent to; none without an endpoint.
    static std::optional<std::string> serverURL();
    // Replaces the endpoint's URL (none goes back to the endpoint).
    static void setServerURL(std::optional<std::string> url);
    static std::optional<std::string> adServerUrl();
    static void setAdServerUrl(std::optional<std::string> url);
    static std::optional<std::string> adLogServerUrl();
    static void setAdLogServerUrl(std::optional<std::string> url);
    static void setSecureTransportEnabled(bool enabled);
    static bool secureTransportEnabled();
    static void setAppCloudServerToStaging(bool staging);
    static std::string appCloudServerUrl();

    // Back to the state of a fresh process: no reachability followed, reachable, no error, no URL set,
    // secure transport on, production cloud.
    static void cleanup();
};
