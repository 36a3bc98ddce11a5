#include "betatest/BKReachability.h"

#include "platform/core/NetworkReachability.h"

using platform::NetworkReachability;

int BKReachability::status() const {
    return statusForFlags(NetworkReachability::shared().flags());
}

int BKReachability::statusForFlags(std::uint32_t flags) const {
    if (_localWifiRef)
        return (flags & NetworkReachability::Reachable) && (flags & NetworkReachability::IsDirect)
                   ? ReachableViaWiFi
                   : NotReachable;
    if (!(flags & NetworkReachability::Reachable))
        return NotReachable;
    if (flags & NetworkReachability::IsWWAN)
        return ReachableViaWWAN;
    if (flags & NetworkReachability::ConnectionRequired) {
        const bool automatic =
            flags & (NetworkReachability::ConnectionOnTraffic | NetworkReachability::ConnectionOnDemand);
        return automatic && !(flags & NetworkReachability::InterventionRequired) ? ReachableViaWiFi
                                                                                 : NotReachable;
    }
    return ReachableViaWiFi;
}
