/*
 * Checks the status drawn from network flags, the notifications sent when it changes, and the two
 * words in WAKELOOP_NETWORK that override the machine. The flags come from a source that each test
 * installs in the shared NetworkReachability and removes when done. The sources read local
 * variables, so a test changes the network by assignment; a notifier hears of it after refresh()
 * and a drain of the main queue.
 */
#include "sharing/core/Reachability.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using platform::NetworkReachability;

// The cases walk the rule in order: no Reachable means no connection, IsWWAN beats the connection
// flags, and ConnectionRequired blocks WiFi unless OnDemand or OnTraffic is set and
// InterventionRequired is not.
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
    // The local check differs by one flag: Reachable must come with IsDirect.
    EXPECT_EQ(Reachability::localWiFiStatusForFlags(F::Reachable | F::IsDirect),
              Reachability::ReachabilityViaWiFi);
    EXPECT_EQ(Reachability::localWiFiStatusForFlags(F::Reachable), Reachability::ReachabilityNotReachable);
}

TEST(ReachabilityTest, TheNotifierPostsChangesFromItsObject) {
    AutoreleasePool pool;
    std::uint32_t flags = NetworkReachability::Reachable | NetworkReachability::IsDirect;
    // Captured by reference, so the later assignments to flags show up at the next look; the
    // source must be gone before the variable is.
    NetworkReachability::shared().setSource([&] { return flags; });
    RefPtr<Reachability> internet = Reachability::reachabilityForInternetConnection();
    RefPtr<Reachability> local = Reachability::reachabilityForLocalWiFi();
    EXPECT_EQ(internet->currentReachabilityStatus(), Reachability::ReachabilityViaWiFi);
    EXPECT_EQ(local->currentReachabilityStatus(), Reachability::ReachabilityViaWiFi);
    int heard = 0;
    // The observer is bound to internet as the sender, so posts from other objects do not count.
    auto subscription = platform::NotificationCenter::defaultCenter().observe(
        Reachability::kNetworkReachabilityChangedNotification,
        [&](const platform::Notification&) { ++heard; }, internet.get());
    ASSERT_TRUE(internet->startNotifier());
    platform::DispatchQueue::main().drain();
    // Starts the count afresh after the first drain, leaving only the change made below.
    heard = 0;
    flags = 0;
    NetworkReachability::shared().refresh();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(internet->currentReachabilityStatus(), Reachability::ReachabilityNotReachable);
    internet->stopNotifier();
    // Going back from 0 to Reachable is a change a running notifier would post, which gives the
    // silence its meaning.
    flags = NetworkReachability::Reachable;
    NetworkReachability::shared().refresh();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(heard, 1) << "a stopped notifier is silent";
    NetworkReachability::shared().setSource(nullptr);
}

// The switches override the machine's flags either way; any other value leaves them be.
TEST(ReachabilityTest, TheNetworkSwitchesOverrideTheMachine) {
    AutoreleasePool pool;
    std::uint32_t machine = 0;
    NetworkReachability::shared().setSource([&] { return machine; });
    // Each word is tried on the machine it would have to overrule: "offline" turns Reachable into
    // no connection, and "connected" turns 0 into WiFi. "online" is no switch, so it leaves both
    // machines as they are, and so does "OFFLINE", because case matters.
    const struct {
        std::uint32_t machine;
        const char* value;
        int status;
    } cases[] = {{NetworkReachability::Reachable, nullptr, Reachability::ReachabilityViaWiFi},
                 {NetworkReachability::Reachable, "", Reachability::ReachabilityViaWiFi},
                 {NetworkReachability::Reachable, "offline", Reachability::ReachabilityNotReachable},
                 {NetworkReachability::Reachable, "OFFLINE", Reachability::ReachabilityViaWiFi},
                 {NetworkReachability::Reachable, "online", Reachability::ReachabilityViaWiFi},
                 {0, nullptr, Reachability::ReachabilityNotReachable},
                 {0, "connected", Reachability::ReachabilityViaWiFi},
                 {0, "online", Reachability::ReachabilityNotReachable}};
    for (const auto& c : cases) {
        // Set before the question below, since the source reads this variable when it is asked.
        machine = c.machine;
        if (c.value)
            setenv("WAKELOOP_NETWORK", c.value, 1);
        else
            unsetenv("WAKELOOP_NETWORK");
        EXPECT_EQ(Reachability::reachabilityForInternetConnection()->currentReachabilityStatus(), c.status)
            << (c.value ? c.value : "unset") << " on " << c.machine;
    }
    // Later tests in the same process would otherwise inherit the last case's value.
    unsetenv("WAKELOOP_NETWORK");
    NetworkReachability::shared().setSource(nullptr);
}

} // namespace
