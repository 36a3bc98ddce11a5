#pragma once

#include "platform/core/NetlinkRouteMonitor.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DispatchQueue;

// Whether the network can be reached, in the flag bits of the original platform's reachability, so that
// each kit applies its own status rule to them unchanged. This machine's flags come from its interfaces
// (getifaddrs) and default routes (/proc/net/route, /proc/net/ipv6_route):
//
// - Reachable: a default route through an up, running interface that holds a routable address;
//   with IsWWAN when every such interface is a mobile-data modem ("wwan*", "wwp*");
// - Reachable | IsDirect: no such route, and the only addresses are link-local (169.254/16, fe80::/10);
// - 0 otherwise. The platform's ConnectionRequired, TransientConnection, OnDemand and Intervention bits
//   never occur: Linux connects no network on demand.
//
// A host name or an address does not change the answer: the platform does not probe a target, and the
// flags are the host's. A kernel notice of a change (NetlinkRouteMonitor) re-reads them, and observers
// hear of the flags on their queue when they changed. Tests replace the reading with a source of their own.
class NetworkReachability {
public:
    enum Flag : std::uint32_t {
        TransientConnection = 1u << 0,
        Reachable = 1u << 1,
        ConnectionRequired = 1u << 2,
        ConnectionOnTraffic = 1u << 3,
        InterventionRequired = 1u << 4,
        ConnectionOnDemand = 1u << 5,
        IsLocalAddress = 1u << 16,
        IsDirect = 1u << 17,
        IsWWAN = 1u << 18,
    };

    // One address of an interface, as getifaddrs lists it: the interface's IFF_* flags and the address as
    // text ("192.168.1.4", "fe80::1").
    struct InterfaceAddress {
        std::string name;
        unsigned flags = 0;
        std::string address;
    };

    using Source = std::function<std::uint32_t()>;
    using Observer = std::function<void(std::uint32_t flags)>;

    // Keeps an observer registered; once it is gone, the observer is not called again, even for a change
    // already on its way to the queue.
    class Observation {
    public:
        Observation() = default;
        Observation(Observation&&) noexcept = default;
        Observation& operator=(Observation&& other) noexcept;
        ~Observation();
        void reset();

    private:
        friend class NetworkReachability;
        NotificationCenter::Subscription _subscription;
        std::shared_ptr<std::atomic<bool>> _alive;
    };

    static NetworkReachability& shared();
    NetworkReachability();
    ~NetworkReachability();
    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

    // The rule above, on given interfaces and route tables.
    static std::uint32_t flagsFor(const std::vector<InterfaceAddress>& interfaces, std::string_view routeText,
                                  std::string_view ipv6RouteText);
    // This machine's flags now. An unreadable table counts as one without routes (logged once).
    static std::uint32_t systemFlags();
    // "Reachable | IsDirect", or "none".
    static std::string describe(std::uint32_t flags);

    // The flags now, from the source.
    std::uint32_t flags();
    // Observers run on `queue` (the main queue when null). The first observer starts the change watcher.
    [[nodiscard]] Observation observe(std::shared_ptr<DispatchQueue> queue, Observer observer);
    // Null gives back the system's reading.
    void setSource(Source source);
    // Reads the flags again and tells the observers if they changed.
    void refresh();
    // Ends the change watcher's thread (a program's end); an observer registered later starts it again.
    void stopWatching();

private:
    std::uint32_t read();
    void update(std::uint32_t flags);
    void updateLocked(std::uint32_t flags);

    std::mutex _mutex;
    // Held from a reading's comparison through its post, and by a new observer's registration.
    std::mutex _changes;
    Source _source;
    std::optional<std::uint32_t> _last;
    NotificationCenter _center;
    // Last, so that its thread ends before anything it calls into goes away.
    std::unique_ptr<NetlinkRouteMonitor> _monitor;
};

} // namespace platform
