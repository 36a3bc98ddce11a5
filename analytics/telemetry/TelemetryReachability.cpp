/*
 * Makes reachability views for a host, an address, the internet connection or local Wi-Fi, and
 * turns the platform's flags into a status. The factories differ only in the key they store. That
 * key matters for equality and for the local Wi-Fi rule, while the flags come from the same source
 * object whatever the target. Each status question reads the flags afresh and nothing is cached.
 * Change notifications flow only between telemetryStartNotifier and telemetryStopNotifier.
 */
#include "analytics/telemetry/TelemetryReachability.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"

#include <cstring>

using platform::NetworkReachability;

RefPtr<TelemetryReachability>
TelemetryReachability::telemetryReachabilityWithHostName(const std::string& host,
                                                         NetworkReachability& reachability) {
    // An empty host gives null, so callers must test the result of this factory.
    if (host.empty())
        return nullptr;
    return RefPtr<TelemetryReachability>::make(reachability, host);
}

RefPtr<TelemetryReachability>
TelemetryReachability::telemetryReachabilityWithAddress(std::uint32_t address,
                                                        NetworkReachability& reachability) {
    return RefPtr<TelemetryReachability>::make(reachability, telemetryMakeAddressKey(address));
}

RefPtr<TelemetryReachability>
TelemetryReachability::telemetryReachabilityForInternetConnection(NetworkReachability& reachability) {
    return RefPtr<TelemetryReachability>::make(reachability, kInternetConnectionKey);
}

RefPtr<TelemetryReachability>
TelemetryReachability::telemetryReachabilityForLocalWiFi(NetworkReachability& reachability) {
    return RefPtr<TelemetryReachability>::make(reachability, kLocalWiFiKey);
}

std::string TelemetryReachability::telemetryMakeAddressKey(std::uint32_t address) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

bool TelemetryReachability::telemetryStartNotifier(std::shared_ptr<platform::DispatchQueue> queue) {
    // The callback holds a bare pointer, so observing does not keep this object alive. A second
    // start replaces the earlier observation.
    _observation = _reachability.observe(std::move(queue), [this](std::uint32_t) {
        platform::NotificationCenter::defaultCenter().post(kChangedNotification, {}, this);
    });
    return true;
}

void TelemetryReachability::telemetryStopNotifier() {
    _observation.reset();
}

TelemetryReachability::NetworkStatus
TelemetryReachability::telemetryNetworkStatusForFlags(std::uint32_t flags) const {
    if (!(flags & NetworkReachability::Reachable))
        return NotReachable;
    // The local Wi-Fi target is settled before the WWAN test: only a direct route counts for it,
    // so a reachable route without IsDirect reads NotReachable.
    if (_key == kLocalWiFiKey)
        return flags & NetworkReachability::IsDirect ? ReachableViaWiFi : NotReachable;
    if (flags & NetworkReachability::IsWWAN)
        return ReachableViaWWAN;
    // These three flags say nothing against Wi-Fi and are masked out, so Reachable with IsDirect
    // leaves 0 and ends as Wi-Fi below.
    const std::uint32_t rest =
        flags & ~std::uint32_t(NetworkReachability::Reachable | NetworkReachability::IsLocalAddress |
                               NetworkReachability::IsDirect);
    // Only this exact pair means unreachable. With ConnectionOnDemand set as well, the comparison
    // fails and the next test answers Wi-Fi.
    if (rest == (NetworkReachability::TransientConnection | NetworkReachability::ConnectionRequired))
        return NotReachable;
    if (rest & NetworkReachability::TransientConnection)
        return ReachableViaWiFi;
    if (rest == 0)
        return ReachableViaWiFi;
    if (rest & NetworkReachability::ConnectionRequired)
        return ReachableViaWiFi;
    // Reached when other flags are left without TransientConnection or ConnectionRequired, such as
    // ConnectionOnDemand alone.
    return NotReachable;
}

TelemetryReachability::NetworkStatus TelemetryReachability::telemetryCurrentReachabilityStatus() const {
    return telemetryNetworkStatusForFlags(telemetryReachabilityFlags());
}

bool TelemetryReachability::isTelemetryConnectionRequired() const {
    return telemetryReachabilityFlags() & NetworkReachability::ConnectionRequired;
}

bool TelemetryReachability::isTelemetryConnectionOnDemand() const {
    // One reading serves both tests, so a change between them cannot mix two states.
    const std::uint32_t flags = telemetryReachabilityFlags();
    return (flags & NetworkReachability::ConnectionRequired) &&
           (flags & (NetworkReachability::ConnectionOnTraffic | NetworkReachability::ConnectionOnDemand));
}

bool TelemetryReachability::isTelemetryUserInterventionRequired() const {
    const std::uint32_t flags = telemetryReachabilityFlags();
    return (flags & NetworkReachability::ConnectionRequired) &&
           (flags & NetworkReachability::InterventionRequired);
}

std::uint32_t TelemetryReachability::telemetryReachabilityFlags() const {
    return _reachability.flags();
}
