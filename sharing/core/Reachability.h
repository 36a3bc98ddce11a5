#pragma once

#include "platform/core/NetworkReachability.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

// Whether the network can be reached, by the sharing kit's status rule over the platform's flag bits (the
// analytics and beta-testing kits keep rules of their own). The game's store screen asks it too:
//
//     if (Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() ==
//     ReachabilityNotReachable)
//         ... warn that the store needs the internet ...
//
// WAKELOOP_NETWORK=offline plays a machine without a connection (no flags at all), so that the offline paths
// can be seen and tested on any machine.
//
// While the notifier runs, a change of the flags posts kNetworkReachabilityChangedNotification on the
// main queue, with this object as the sender.
class Reachability : public Ref {
public:
    enum NetworkStatus { ReachabilityNotReachable = 0, ReachabilityViaWiFi = 1, ReachabilityViaWWAN = 2 };
    static constexpr const char* kNetworkReachabilityChangedNotification =
        "kNetworkReachabilityChangedNotification";

    // Autoreleased. The platform does not probe a target: a host or an address reads the host's flags.
    [[nodiscard]] static Reachability* reachabilityWithHostName(const std::string& hostName);
    [[nodiscard]] static Reachability* reachabilityWithAddress(const std::string& address);
    // The all-zero IPv4 address: any route out.
    [[nodiscard]] static Reachability* reachabilityForInternetConnection();
    // The link-local network 169.254.0.0, judged by the local rule.
    [[nodiscard]] static Reachability* reachabilityForLocalWiFi();

    Reachability(std::string target, bool localWiFi);
    ~Reachability() override;

    bool startNotifier();
    void stopNotifier();

    NetworkStatus currentReachabilityStatus() const;
    bool connectionRequired() const;
    const std::string& target() const { return _target; }
    bool isLocalWiFi() const { return _localWiFiRef; }

    // Not reachable: 0; a mobile-data route: 2; reachable with no connection to make first, or one the
    // system makes on its own without the player: 1; else 0.
    static NetworkStatus networkStatusForFlags(std::uint32_t flags);
    // 1 when the network is reachable directly (link-local), else 0.
    static NetworkStatus localWiFiStatusForFlags(std::uint32_t flags);

private:
    // The platform's flags, or none under WAKELOOP_NETWORK=offline.
    static std::uint32_t currentFlags();

    const std::string _target;
    const bool _localWiFiRef;
    platform::NetworkReachability::Observation _notifier;
};
