/*
 * Derives reachability flags from interface addresses and default routes, remembers the last ones
 * and posts a notification when they change. flags and refresh both take a reading through read
 * and hand it to update, which has it compared with `_last`; the watcher thread calls refresh when
 * the kernel reports a change. Each observer's notification block only queues a call, so observers
 * run on their own queue and not on the watcher's thread. `_changes` is taken before `_mutex`
 * where both are held, and a reading is taken with neither.
 */
#include "platform/core/NetworkReachability.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/RouteTable.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace platform {
namespace {

// Serves both as the notification's name and as the key of the flags in its userInfo.
constexpr const char* kChanged = "flags";

enum class AddressKind { Invalid, Loopback, LinkLocal, Routable };

AddressKind kindOf(const std::string& text) {
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        const std::uint32_t host = ntohl(v4.s_addr);
        if ((host >> 24) == 127)
            return AddressKind::Loopback;
        return (host >> 16) == 0xa9fe ? AddressKind::LinkLocal : AddressKind::Routable;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return AddressKind::Loopback;
        return IN6_IS_ADDR_LINKLOCAL(&v6) ? AddressKind::LinkLocal : AddressKind::Routable;
    }
    return AddressKind::Invalid;
}

bool isMobileData(std::string_view name) {
    return name.starts_with("wwan") || name.starts_with("wwp");
}

std::string readTable(const char* path) {
    std::string text, error;
    if (!AtomicFile::read(path, text, &error)) {
        // Both route tables share this one flag, so a failure of either silences later warnings
        // for the other too.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            Log::warning("NetworkReachability: %s; counted as no routes", error.c_str());
        return {};
    }
    return text;
}

} // namespace

NetworkReachability::Observation& NetworkReachability::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        reset();
        _subscription = std::move(other._subscription);
        _alive = std::move(other._alive);
    }
    return *this;
}

NetworkReachability::Observation::~Observation() {
    reset();
}

void NetworkReachability::Observation::reset() {
    // Cleared first, so a call already queued finds false when it runs; dropping the subscription
    // alone would not stop it.
    if (_alive)
        _alive->store(false);
    _alive.reset();
    _subscription.reset();
}

NetworkReachability& NetworkReachability::shared() {
    static NetworkReachability reachability;
    return reachability;
}

NetworkReachability::NetworkReachability() {
    // Observers hear of changes on the main queue, which must therefore outlive the shared instance.
    DispatchQueue::main();
}

NetworkReachability::~NetworkReachability() {
    stopWatching();
}

void NetworkReachability::stopWatching() {
    std::unique_ptr<NetlinkRouteMonitor> monitor;
    {
        std::lock_guard lock(_mutex);
        // Leaves `_monitor` null, so a later observe makes a new one.
        monitor = std::move(_monitor);
    }
    // Joined outside the lock, which the watcher's refresh takes.
    monitor.reset();
}

std::uint32_t NetworkReachability::flagsFor(const std::vector<InterfaceAddress>& interfaces,
                                            std::string_view routeText, std::string_view ipv6RouteText) {
    // Names from both families go into one list, so an address is matched to a route by interface
    // name alone.
    std::vector<std::string> routed = RouteTable::defaultInterfaces(routeText);
    for (std::string& name : RouteTable::defaultInterfacesIpv6(ipv6RouteText))
        routed.push_back(std::move(name));
    bool linkLocal = false, routable = false, viaMobileData = false, viaOther = false;
    for (const InterfaceAddress& entry : interfaces) {
        if (!(entry.flags & IFF_UP) || !(entry.flags & IFF_RUNNING) || (entry.flags & IFF_LOOPBACK))
            continue;
        switch (kindOf(entry.address)) {
        case AddressKind::LinkLocal:
            linkLocal = true;
            break;
        case AddressKind::Routable:
            routable = true;
            if (std::find(routed.begin(), routed.end(), entry.name) != routed.end())
                (isMobileData(entry.name) ? viaMobileData : viaOther) = true;
            break;
        default:
            break;
        }
    }
    // A route through another interface outranks one through a modem: eth0 and wwan0, both up,
    // addressed and routed, give Reachable alone, while wwan0 by itself gives Reachable | IsWWAN,
    // which is 0x40002.
    if (viaOther)
        return Reachable;
    if (viaMobileData)
        return Reachable | IsWWAN;
    // A routable address without a default route gives 0, even beside a link-local one.
    if (linkLocal && !routable)
        return Reachable | IsDirect;
    return 0;
}

std::uint32_t NetworkReachability::systemFlags() {
    std::vector<InterfaceAddress> interfaces;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // An entry can come without an address; those of other families, such as AF_PACKET,
            // get a null `address` below and are skipped.
            if (!entry->ifa_addr || !entry->ifa_name)
                continue;
            char text[INET6_ADDRSTRLEN] = {};
            const int family = entry->ifa_addr->sa_family;
            const void* address =
                family == AF_INET ? static_cast<const void*>(
                                        &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr)
                : family == AF_INET6 ? static_cast<const void*>(
                                           &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr)
                                     : nullptr;
            if (address && ::inet_ntop(family, address, text, sizeof text))
                interfaces.push_back({entry->ifa_name, entry->ifa_flags, text});
        }
        ::freeifaddrs(list);
    } else {
        // With no list, `interfaces` stays empty and the result is 0.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            Log::warning("NetworkReachability: cannot list the interfaces: %s", std::strerror(errno));
    }
    return flagsFor(interfaces, readTable("/proc/net/route"), readTable("/proc/net/ipv6_route"));
}

std::string NetworkReachability::describe(std::uint32_t flags) {
    static const std::pair<std::uint32_t, const char*> names[] = {
        {TransientConnection, "TransientConnection"},
        {Reachable, "Reachable"},
        {ConnectionRequired, "ConnectionRequired"},
        {ConnectionOnTraffic, "ConnectionOnTraffic"},
        {InterventionRequired, "InterventionRequired"},
        {ConnectionOnDemand, "ConnectionOnDemand"},
        {IsLocalAddress, "IsLocalAddress"},
        {IsDirect, "IsDirect"},
        {IsWWAN, "IsWWAN"},
    };
    std::string out;
    for (const auto& [bit, name] : names)
        if (flags & bit) {
            out += out.empty() ? "" : " | ";
            out += name;
            // Named bits are cleared as they are written, so what is left has no name and is shown
            // in hex: 0x82 gives "Reachable | 0x80".
            flags &= ~bit;
        }
    if (flags) {
        char rest[16];
        std::snprintf(rest, sizeof rest, "0x%x", flags);
        out += out.empty() ? "" : " | ";
        out += rest;
    }
    return out.empty() ? "none" : out;
}

std::uint32_t NetworkReachability::read() {
    Source source;
    {
        std::lock_guard lock(_mutex);
        // Copied so that the source runs without the lock and may itself call setSource.
        source = _source;
    }
    return source ? source() : systemFlags();
}

std::uint32_t NetworkReachability::flags() {
    const std::uint32_t now = read();
    // A plain query also updates `_last`, so it can itself set off a notification.
    update(now);
    return now;
}

void NetworkReachability::refresh() {
    update(read());
}

void NetworkReachability::update(std::uint32_t flags) {
    std::lock_guard changes(_changes);
    updateLocked(flags);
}

// The caller holds `_changes`, which keeps the posts in the order of the comparisons.
void NetworkReachability::updateLocked(std::uint32_t flags) {
    {
        std::lock_guard lock(_mutex);
        // The first reading only sets the baseline: with `_last` empty, nothing counts as changed.
        const bool changed = _last && *_last != flags;
        _last = flags;
        if (!changed)
            return;
    }
    _center.post(kChanged, {{kChanged, PropertyValue(static_cast<std::int64_t>(flags))}});
}

// The new observer is not called with the current flags, only with later changes; dropping the
// returned Observation ends it at once.
NetworkReachability::Observation NetworkReachability::observe(std::shared_ptr<DispatchQueue> queue,
                                                              Observer observer) {
    Observation observation;
    observation._alive = std::make_shared<std::atomic<bool>>(true);
    // Held by shared pointer, so that queued calls share one observer, which lives until the last
    // of them is done.
    auto shared = std::make_shared<const Observer>(std::move(observer));
    const std::uint32_t now = read();
    {
        // The flags now are what the new observer's changes are measured against: a change up to now is
        // news to the observers already there only, and none slips in before the new one is registered.
        std::lock_guard changes(_changes);
        updateLocked(now);
        observation._subscription =
            _center.observe(kChanged, [queue = std::move(queue), shared,
                                       alive = observation._alive](const Notification& notification) {
                const auto flags = static_cast<std::uint32_t>(notification.userInfo.at(kChanged).toInteger());
                (queue ? *queue : DispatchQueue::main()).async([shared, alive, flags] {
                    if (alive->load())
                        (*shared)(flags);
                });
            });
    }
    std::lock_guard lock(_mutex);
    // The new thread may call refresh at once, which then waits for `_mutex` until this method
    // returns.
    if (!_monitor)
        _monitor = std::make_unique<NetlinkRouteMonitor>([this] { refresh(); });
    return observation;
}

// Takes no reading by itself: observers hear of the new source's flags when the next reading
// differs from the last.
void NetworkReachability::setSource(Source source) {
    std::lock_guard lock(_mutex);
    _source = std::move(source);
}

} // namespace platform
