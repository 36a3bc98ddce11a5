#pragma once

#include <cstdint>

// Whether the beta service can be reached, by this component's own rule over the platform's reachability
// flags: 0 not reachable, 1 by Wi-Fi, 2 by the cellular network. Reachable but needing a connection counts
// as not reachable unless the connection comes by itself (on traffic or on demand) without the user.
class BKReachability {
public:
    enum Status { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    explicit BKReachability(bool localWiFi = false) : _localWifiRef(localWiFi) {}
    static BKReachability reachabilityForInternetConnection() { return BKReachability(false); }
    static BKReachability reachabilityForLocalWiFi() { return BKReachability(true); }

    int status() const;
    int statusForFlags(std::uint32_t flags) const;

private:
    bool _localWifiRef;
};
