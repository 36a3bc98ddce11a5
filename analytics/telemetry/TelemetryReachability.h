#pragma once

#include "platform/core/NetworkReachability.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class DispatchQueue;
}

// The analytics component's view of one reachability target: the platform's flags turned into a network
// status by this component's own rule (a route that needs a connection first still counts as Wi-Fi), and a
// "TelemetryReachabilityChangedNotification" from this object whenever the flags change.
//
//     RefPtr<TelemetryReachability> internet =
//     TelemetryReachability::telemetryReachabilityForInternetConnection(); if
//     (internet->telemetryCurrentReachabilityStatus() == TelemetryReachability::ReachableViaWiFi) ...
class TelemetryReachability : public Ref {
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    static constexpr const char* kChangedNotification = "TelemetryReachabilityChangedNotification";
    static constexpr const char* kInternetConnectionKey = "InternetConnection";
    static constexpr const char* kLocalWiFiKey = "LocalWiFiConnection";

    // Every target reads the host's flags from `reachability` (the process's own by default): the platform
    // does not probe a target.
    static RefPtr<TelemetryReachability> telemetryReachabilityWithHostName(
        const std::string& host,
        platform::NetworkReachability& reachability = platform::NetworkReachability::shared());
    // An IPv4 address as it sits in a socket address (network order).
    static RefPtr<TelemetryReachability> telemetryReachabilityWithAddress(
        std::uint32_t address,
        platform::NetworkReachability& reachability = platform::NetworkReachability::shared());
    static RefPtr<TelemetryReachability> telemetryReachabilityForInternetConnection(
        platform::NetworkReachability& reachability = platform::NetworkReachability::shared());
    static RefPtr<TelemetryReachability> telemetryReachabilityForLocalWiFi(
        platform::NetworkReachability& reachability = platform::NetworkReachability::shared());
    // "a.b.c.d" of the address's four bytes in network order.
    static std::string telemetryMakeAddressKey(std::uint32_t address);

    TelemetryReachability(platform::NetworkReachability& reachability, std::string key)
        : _reachability(reachability), _key(std::move(key)) {}

    // Posts the change notification from `queue` (the main queue when null) whenever the flags change.
    bool telemetryStartNotifier(std::shared_ptr<platform::DispatchQueue> queue = nullptr);
    void telemetryStopNotifier();

    NetworkStatus telemetryNetworkStatusForFlags(std::uint32_t flags) const;
    NetworkStatus telemetryCurrentReachabilityStatus() const;
    bool isTelemetryReachable() const { return telemetryCurrentReachabilityStatus() != NotReachable; }
    bool isTelemetryReachableViaWWAN() const {
        return telemetryCurrentReachabilityStatus() == ReachableViaWWAN;
    }
    bool isTelemetryReachableViaWiFi() const {
        return telemetryCurrentReachabilityStatus() == ReachableViaWiFi;
    }
    bool isTelemetryConnectionRequired() const;
    bool isTelemetryConnectionOnDemand() const;
    bool isTelemetryUserInterventionRequired() const;
    std::uint32_t telemetryReachabilityFlags() const;
    bool isTelemetryReachabilityEqual(const TelemetryReachability& other) const { return _key == other._key; }

    const std::string& key() const { return _key; }

private:
    platform::NetworkReachability& _reachability;
    const std::string _key;
    platform::NetworkReachability::Observation _observation;
};
