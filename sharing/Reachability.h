#pragma once

#include "platform/Ref.h"

// Whether the internet can be reached, as the store screen asks before it contacts the store: 0 not
// reachable, 1 by Wi-Fi, 2 by the mobile network. This machine has no mobile network, so a connection is
// always 1. WAKELOOP_NETWORK=offline plays a machine without a connection, so that the offline paths can be
// seen and tested.
class Reachability : public Ref {
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    // Autoreleased.
    [[nodiscard]] static Reachability* reachabilityForInternetConnection();

    NetworkStatus currentReachabilityStatus() const;
};
