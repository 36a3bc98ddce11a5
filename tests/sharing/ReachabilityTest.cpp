#include "sharing/Reachability.h"

#include "platform/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ReachabilityTest, OnlyTheOfflineSwitchTakesTheConnectionAway) {
    AutoreleasePool pool;
    const struct {
        const char* value;
        int status;
    } cases[] = {{nullptr, Reachability::ReachableViaWiFi},
                 {"", Reachability::ReachableViaWiFi},
                 {"offline", Reachability::NotReachable},
                 {"OFFLINE", Reachability::ReachableViaWiFi},
                 {"online", Reachability::ReachableViaWiFi}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("WAKELOOP_NETWORK", c.value, 1);
        else
            unsetenv("WAKELOOP_NETWORK");
        EXPECT_EQ(Reachability::reachabilityForInternetConnection()->currentReachabilityStatus(), c.status)
            << (c.value ? c.value : "unset");
    }
    unsetenv("WAKELOOP_NETWORK");
}
