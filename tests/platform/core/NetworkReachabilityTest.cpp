/*
 * Checks the path from raw kernel data to what an observer hears, without needing a particular
 * network. Canned route tables and hand-built netlink datagrams go to the parsers, then tables of
 * the same form go with made-up interface lists to flagsFor(), which combines them into one flag
 * word. The last tests give a NetworkReachability a source of their own and step through it: a
 * refresh reads the source, a difference is queued for the observers, and draining the main queue
 * delivers it. No callback is expected before that drain.
 */
#include "platform/core/NetworkReachability.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NetlinkRouteMonitor.h"
#include "platform/core/RouteTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <linux/rtnetlink.h>
#include <net/if.h>

namespace {

using platform::NetworkReachability;
using platform::RouteTable;
using Interfaces = std::vector<NetworkReachability::InterfaceAddress>;

// Both bits are needed for a link to count: IFF_UP says the interface is switched on, IFF_RUNNING
// that it is operational. The "cable pulled" case below keeps the first alone and expects 0.
constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

// As a machine with an Ethernet link and a gateway prints them.
const char* const kRoute =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
const char* const kRouteWithoutDefault =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// The second column is the prefix length in hex. Row one is fe80::/64 (40 hex is 64), so no
// default; row two has length 00 and a gateway on eth0 and is the one expected; row three has
// length 00 too but is the reject route on "lo", which must not count.
const char* const kIpv6Route =
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
// The kernel's own default on a machine without IPv6 connectivity: a reject route on "lo".
const char* const kIpv6Unreachable =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

TEST(RouteTableTest, FindsTheDefaultRoutesAndSkipsWhatDoesNotParse) {
    EXPECT_EQ(RouteTable::defaultInterfaces(kRoute), std::vector<std::string>{"eth0"});
    EXPECT_TRUE(RouteTable::defaultInterfaces(kRouteWithoutDefault).empty());
    EXPECT_EQ(RouteTable::defaultInterfacesIpv6(kIpv6Route), std::vector<std::string>{"eth0"});
    EXPECT_TRUE(RouteTable::defaultInterfacesIpv6(kIpv6Unreachable).empty());
    // A route that is down, a mask or destination that is not hex, a cut line: no default from any.
    EXPECT_TRUE(RouteTable::defaultInterfaces("eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\n"
                                              "eth1\t0000000G\t0\t0003\t0\t0\t0\t00000000\n"
                                              "eth2\t00000000\t0\t0003\t0\t0\t0\n"
                                              "\n\n\t")
                    .empty());
    EXPECT_TRUE(RouteTable::defaultInterfaces("").empty());
}

// One netlink message of that type with that payload, padded as the kernel pads it.
template <class Payload>
void appendMessage(std::vector<std::uint8_t>& datagram, std::uint16_t type, const Payload& payload) {
    nlmsghdr header{};
    // The length field counts header and payload without the padding, while the buffer grows by
    // the padded size, so that the next message starts aligned. With the 16-byte ifinfomsg both
    // are 16 + 16 = 32.
    header.nlmsg_len = NLMSG_LENGTH(sizeof payload);
    header.nlmsg_type = type;
    const std::size_t at = datagram.size();
    datagram.resize(at + NLMSG_SPACE(sizeof payload));
    std::memcpy(datagram.data() + at, &header, sizeof header);
    std::memcpy(datagram.data() + at + NLMSG_HDRLEN, &payload, sizeof payload);
}

TEST(NetlinkRouteMonitorTest, CountsTheNoticesThatCanChangeReachability) {
    std::vector<std::uint8_t> datagram;
    appendMessage(datagram, RTM_NEWLINK, ifinfomsg{});
    appendMessage(datagram, RTM_DELADDR, ifaddrmsg{});
    rtmsg route{};
    appendMessage(datagram, RTM_NEWROUTE, route); // a default route: destination length 0
    route.rtm_dst_len = 24;
    appendMessage(datagram, RTM_DELROUTE, route); // a subnet's route: no change to reachability
    appendMessage(datagram, RTM_NEWNEIGH, ifaddrmsg{});
    EXPECT_EQ(platform::NetlinkRouteMonitor::countChanges(datagram), 3);
    // A header claiming more than the datagram holds ends the walk; what came before still counts.
    std::vector<std::uint8_t> cut(datagram.begin(), datagram.end() - 1);
    EXPECT_EQ(platform::NetlinkRouteMonitor::countChanges(cut), 3);
    // Now 17 bytes remain: a whole first header that claims 32, so not even the first message may
    // be counted.
    cut.resize(NLMSG_HDRLEN + 1);
    EXPECT_EQ(platform::NetlinkRouteMonitor::countChanges(cut), 0);
}

TEST(NetworkReachabilityTest, FlagsFromInterfacesAndRoutes) {
    struct Case {
        const char* name;
        Interfaces interfaces;
        const char* route;
        const char* ipv6Route;
        std::uint32_t expected;
    };
    // One link with a routable IPv4 address beside its link-local IPv6 one: the routable address
    // makes the default route matter and keeps IsDirect out of the result.
    const Interfaces ethernet = {{"lo", kUp | IFF_LOOPBACK, "127.0.0.1"},
                                 {"eth0", kUp, "192.0.2.2"},
                                 {"eth0", kUp, "fe80::fc:ff:fe00:1"}};
    // No address here reaches beyond the link. The expected flags are Reachable | IsDirect with a
    // default route or without, whereas the ethernet list without one gives 0.
    const Interfaces linkLocal = {
        {"lo", kUp | IFF_LOOPBACK, "::1"}, {"eth0", kUp, "169.254.7.9"}, {"eth0", kUp, "fe80::1"}};
    const Case cases[] = {
        {"no default route", ethernet, kRouteWithoutDefault, kIpv6Unreachable, 0},
        {"default via an Ethernet link", ethernet, kRoute, kIpv6Unreachable, NetworkReachability::Reachable},
        {"default over IPv6 only",
         {{"eth0", kUp, "fd00::2"}},
         kRouteWithoutDefault,
         kIpv6Route,
         NetworkReachability::Reachable},
        {"link-local only", linkLocal, "", "",
         NetworkReachability::Reachable | NetworkReachability::IsDirect},
        {"link-local only, with a default route", linkLocal, kRoute, "",
         NetworkReachability::Reachable | NetworkReachability::IsDirect},
        {"mobile data",
         {{"wwan0", kUp, "10.64.1.2"}},
         "wwan0\t00000000\t0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         "",
         NetworkReachability::Reachable | NetworkReachability::IsWWAN},
        {"cable pulled", {{"eth0", IFF_UP, "192.0.2.2"}}, kRoute, "", 0},
        {"loopback only", {{"lo", kUp | IFF_LOOPBACK, "127.0.0.1"}}, kRoute, "", 0},
        {"nothing at all", {}, "", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkReachability::flagsFor(c.interfaces, c.route, c.ipv6Route), c.expected) << c.name;
}

TEST(NetworkReachabilityTest, ThisMachineNeverSetsThePlatformsOnDemandBits) {
    const std::uint32_t possible =
        NetworkReachability::Reachable | NetworkReachability::IsDirect | NetworkReachability::IsWWAN;
    // The real machine's state cannot be known here, so the test masks off the three permitted
    // bits and wants nothing left over.
    EXPECT_EQ(NetworkReachability::systemFlags() & ~possible, 0u);
    EXPECT_EQ(NetworkReachability::describe(0), "none");
    EXPECT_EQ(NetworkReachability::describe(NetworkReachability::Reachable | NetworkReachability::IsDirect),
              "Reachable | IsDirect");
    // A bit without a name is printed in hex after the named ones instead of being dropped.
    EXPECT_EQ(NetworkReachability::describe(NetworkReachability::IsWWAN | 0x100), "IsWWAN | 0x100");
}

TEST(NetworkReachabilityTest, ObserversHearOfAChangeOnceOnTheirQueue) {
    NetworkReachability reachability;
    std::atomic<std::uint32_t> flags{0};
    reachability.setSource([&] { return flags.load(); });
    std::vector<std::uint32_t> heard;
    auto observation = reachability.observe(nullptr, [&](std::uint32_t now) { heard.push_back(now); });

    flags = NetworkReachability::Reachable;
    reachability.refresh();
    EXPECT_TRUE(heard.empty()) << "observers run on their queue, not on the reading thread";
    platform::DispatchQueue::main().drain();
    reachability.refresh(); // unchanged
    platform::DispatchQueue::main().drain();
    // One entry after two refreshes: the second read found the same flags and queued nothing.
    EXPECT_EQ(heard, std::vector<std::uint32_t>{NetworkReachability::Reachable});
    EXPECT_EQ(reachability.flags(), NetworkReachability::Reachable);

    // A change already on its way is dropped once the observation is gone.
    flags = 0;
    reachability.refresh();
    // The order matters: refresh() queues the notice, the observation ends, and then the drain
    // runs. Were the notice still delivered, the size would be 2.
    observation.reset();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(heard.size(), 1u);
}

// The flags a new observer is measured against are those when it came: a change made before it registered is
// news to the observers already there, never to it.
TEST(NetworkReachabilityTest, ANewObserverHearsOnlyOfChangesAfterItCame) {
    NetworkReachability reachability;
    std::atomic<std::uint32_t> flags{0};
    reachability.setSource([&] { return flags.load(); });
    std::vector<std::uint32_t> first, second;
    auto earlier = reachability.observe(nullptr, [&](std::uint32_t now) { first.push_back(now); });

    flags = NetworkReachability::Reachable;
    // No refresh() comes between the change and this call, yet `first` is expected to hear of it:
    // registering has to take a reading itself, so that the new observer's starting point is
    // Reachable and not the stale 0.
    auto later = reachability.observe(nullptr, [&](std::uint32_t now) { second.push_back(now); });
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(first, std::vector<std::uint32_t>{NetworkReachability::Reachable});
    EXPECT_TRUE(second.empty()) << "the change came before the observer";

    flags = 0;
    reachability.refresh();
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(first, (std::vector<std::uint32_t>{NetworkReachability::Reachable, 0}));
    EXPECT_EQ(second, std::vector<std::uint32_t>{0});
}

} // namespace
