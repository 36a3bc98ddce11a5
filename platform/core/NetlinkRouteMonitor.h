#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <thread>

namespace platform {

// Hears the kernel announce changes of network links, addresses and default routes (a NETLINK_ROUTE socket
// joined to those groups) on a thread of its own, and calls back after each burst of them. Where the socket
// cannot be opened (logged), it hears nothing.
class NetlinkRouteMonitor {
public:
    explicit NetlinkRouteMonitor(std::function<void()> onChange);
    ~NetlinkRouteMonitor();
    NetlinkRouteMonitor(const NetlinkRouteMonitor&) = delete;
    NetlinkRouteMonitor& operator=(const NetlinkRouteMonitor&) = delete;

    bool running() const { return _thread.joinable(); }

    // How many messages of one datagram announce a change that can alter reachability: a link or an
    // address that came or went, or a default route. The walk stops at the first malformed message.
    static int countChanges(std::span<const std::uint8_t> datagram);

private:
    void run();

    std::function<void()> _onChange;
    int _socket = -1;
    int _wake = -1;
    std::thread _thread;
};

} // namespace platform
