/*
 * Checks how network flags become a reachability status, how a change is announced and how the
 * WAKELOOP_NETWORK variable can override the flags. The tests put their own flag source into the
 * shared NetworkReachability and clear it at the end, because that object outlives each test. A
 * change is seen in two steps: refresh() makes the shared object look at the source again, and
 * draining the main queue delivers the notification.
 */
#include "sharing/Reachability.h"

#include "platform/AutoreleasePool.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using platform::NetworkReachability;

// Without Reachable nothing else counts, and IsWWAN then wins even when a connection is required.
// Otherwise ConnectionRequired means not reachable, unless the connection comes up on demand or on
// traffic without the user having to intervene.
TEST(ReachabilityTest, TheKitsRuleOverTheFlags) {
    using F = NetworkReachability::Flag;
    const struct {
        std::uint32_t flags;
        Reachability::NetworkStatus status;
    } cases[] = {
        {0, Reachability::ReachabilityNotReachable},
        {F::IsWWAN, Reachability::ReachabilityNotReachable},
        {F::Reachable, Reachability::ReachabilityViaWiFi},
        {F::Reachable | F::IsWWAN | F::ConnectionRequired | F::InterventionRequired,
         Reachability::ReachabilityViaWWAN},
        {F::Reachable | F::ConnectionRequired, Reachability::ReachabilityNotReachable},
        {F::Reachable | F::ConnectionRequired | F::ConnectionOnDemand, Reachability::ReachabilityViaWiFi},
        {F::Reachable | F::ConnectionRequired | F::ConnectionOnTraffic, Reachability::ReachabilityViaWiFi},
        {F::Reachable | F::ConnectionRequired | F::ConnectionOnDemand | F::InterventionRequired,
         Reachability::ReachabilityNotReachable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reachability::networkStatusForFlags(c.flags), c.status)
            << NetworkReachability::describe(c.flags);
    // The local check wants IsDirect as well; Reachable alone, enough for the internet check, is
    // not enough here.
    EXPECT_EQ(Reachability::localWiFiStatusForFlags(F::Reachable | F::IsDirect),
              Reachability::ReachabilityViaWiFi);
    EXPECT_EQ(Reachability::localWiFiStatusForFlags(F::Reachable), Reachability::ReachabilityNotReachable);
}

TEST(ReachabilityTest, TheNotifierPostsChangesFromItsObject) {
    AutoreleasePool pool;
    // IsDirect is set so that the internet and the local check both start out as WiFi.
    std::uint32_t flags = NetworkReachability::Reachable | NetworkReachability::IsDirect;
    // The source reads flags by reference, so assigning to the variable is all it takes to change
    // the network.
    NetworkReachability::shared().setSource([&] { return flags; });
    RefPtr<Reachability> internet = Reachability::reachabilityForInternetConnection();
    RefPtr<Reachability> local = Reachability::reachabilityForLocalWiFi();
    EXPECT_EQ(internet->currentReachabilityStatus(), Reachability::ReachabilityViaWiFi);
    EXPECT_EQ(local->currentReachabilityStatus(), Reachability::ReachabilityViaWiFi);
    int heard = 0;
    auto subscription = platform::NotificationCenter::defaultCenter().observe(
        Reachability::kNetworkReachabilityChangedNotification,
        [&](const platform::Notification&) { ++heard; }, internet.get());
    ASSERT_TRUE(internet->startNotifier());
    platform::DispatchQueue::main().drain();
    // Drops whatever starting the notifier may have posted, so that the count below belongs to the
    // one change.
    heard = 0;
    flags = 0;
    NetworkReachability::shared().refresh();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(internet->currentReachabilityStatus(), Reachability::ReachabilityNotReachable);
    internet->stopNotifier();
    // The flags really change again, so silence now comes from stopNotifier and not from a lack of
    // news.
    flags = NetworkReachability::Reachable;
    NetworkReachability::shared().refresh();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(heard, 1) << "a stopped notifier is silent";
    NetworkReachability::shared().setSource(nullptr);
}

// The offline switch takes the connection away whatever the machine's flags; nothing else does.
TEST(ReachabilityTest, OnlyTheOfflineSwitchTakesTheConnectionAway) {
    AutoreleasePool pool;
    NetworkReachability::shared().setSource([] { return std::uint32_t{NetworkReachability::Reachable}; });
    // Only the exact lower-case word counts; null stands for a variable that is not set, which is
    // tested apart from an empty one.
    const struct {
        const char* value;
        int status;
    } cases[] = {{nullptr, Reachability::ReachabilityViaWiFi},
                 {"", Reachability::ReachabilityViaWiFi},
                 {"offline", Reachability::ReachabilityNotReachable},
                 {"OFFLINE", Reachability::ReachabilityViaWiFi},
                 {"online", Reachability::ReachabilityViaWiFi}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("WAKELOOP_NETWORK", c.value, 1);
        else
            unsetenv("WAKELOOP_NETWORK");
        EXPECT_EQ(Reachability::reachabilityForInternetConnection()->currentReachabilityStatus(), c.status)
            << (c.value ? c.value : "unset");
    }
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests.
    unsetenv("WAKELOOP_NETWORK");
    NetworkReachability::shared().setSource(nullptr);
}

} // namespace
