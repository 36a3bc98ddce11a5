/*
 * Answers the connection question from an environment setting alone: choice result 1 means not
 * reachable, every other result counts as Wi-Fi.
 */
#include "sharing/Reachability.h"

#include "platform/EnvironmentChoice.h"

Reachability* Reachability::reachabilityForInternetConnection() {
    return newAutoreleased<Reachability>();
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const {
    const bool offline = platform::EnvironmentChoice::of("WAKELOOP_NETWORK", {"offline"}, "connected") == 1;
    return offline ? NotReachable : ReachableViaWiFi;
}
