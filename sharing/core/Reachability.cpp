/*
 * Turns the platform's flag bits into a status. The factories differ in the target they store and
 * in which of the two rules they choose; the target itself does not affect the result. Status
 * queries read the flags afresh each time, while the notifier only announces a change, so an
 * observer has to ask the sender for the new status.
 */
#include "sharing/core/Reachability.h"

#include "platform/core/EnvironmentChoice.h"
#include "platform/core/NotificationCenter.h"

using platform::NetworkReachability;

Reachability* Reachability::reachabilityWithHostName(const std::string& hostName) {
    return newAutoreleased<Reachability>(hostName, false);
}

Reachability* Reachability::reachabilityWithAddress(const std::string& address) {
    return newAutoreleased<Reachability>(address, false);
}

Reachability* Reachability::reachabilityForInternetConnection() {
    return reachabilityWithAddress("0.0.0.0");
}

Reachability* Reachability::reachabilityForLocalWiFi() {
    return newAutoreleased<Reachability>("169.254.0.0", true);
}

Reachability::Reachability(std::string target, bool localWiFi)
    : _target(std::move(target)), _localWiFiRef(localWiFi) {}

Reachability::~Reachability() = default;

std::uint32_t Reachability::currentFlags() {
    // Either switch overrides the machine's network, so that a run or a test behaves the same with a
    // connection or without one.
    switch (platform::EnvironmentChoice::of("WAKELOOP_NETWORK", {"offline", "connected"},
                                            "the machine's network")) {
    case 1:
        return 0;
    // The choices count from 1 in the order listed. This one sets the Reachable bit alone, so the
    // general rule answers WiFi, but the local rule answers not reachable because IsDirect is
    // missing.
    case 2:
        return NetworkReachability::Reachable;
    default:
        return NetworkReachability::shared().flags();
    }
}

bool Reachability::startNotifier() {
    // The observation ends with this object, so a change on its way never reaches a destroyed one.
    _notifier = NetworkReachability::shared().observe(nullptr, [this](std::uint32_t) {
        platform::NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification, {}, this);
    });
    return true;
}

void Reachability::stopNotifier() {
    _notifier.reset();
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const {
    const std::uint32_t flags = currentFlags();
    return _localWiFiRef ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool Reachability::connectionRequired() const {
    return (currentFlags() & NetworkReachability::ConnectionRequired) != 0;
}

Reachability::NetworkStatus Reachability::networkStatusForFlags(std::uint32_t flags) {
    if (!(flags & NetworkReachability::Reachable))
        return ReachabilityNotReachable;
    // Tested before ConnectionRequired, so a mobile route that still has to connect already counts
    // as ReachabilityViaWWAN.
    if (flags & NetworkReachability::IsWWAN)
        return ReachabilityViaWWAN;
    if (!(flags & NetworkReachability::ConnectionRequired))
        return ReachabilityViaWiFi;
    const bool automatic =
        (flags & (NetworkReachability::ConnectionOnTraffic | NetworkReachability::ConnectionOnDemand)) != 0;
    // Reachable, ConnectionRequired and ConnectionOnDemand together give WiFi; with
    // InterventionRequired added the result is not reachable.
    if (automatic && !(flags & NetworkReachability::InterventionRequired))
        return ReachabilityViaWiFi;
    return ReachabilityNotReachable;
}

Reachability::NetworkStatus Reachability::localWiFiStatusForFlags(std::uint32_t flags) {
    const std::uint32_t direct = NetworkReachability::Reachable | NetworkReachability::IsDirect;
    // Both bits are needed, hence the comparison with the whole mask; a test for non-zero would
    // accept either one alone.
    return (flags & direct) == direct ? ReachabilityViaWiFi : ReachabilityNotReachable;
}
