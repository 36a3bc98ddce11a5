/*
 * Watches kernel route messages on a background thread and calls `_onChange` on that thread after
 * each burst holding a change that counts. The constructor opens the socket and an eventfd, and
 * starts the thread only when both work and the socket is bound. The destructor writes to the
 * eventfd, which ends the thread's poll, and joins the thread before closing the descriptors it
 * uses.
 */
#include "platform/core/NetlinkRouteMonitor.h"

#include "platform/core/Log.h"
#include "platform/core/ThreadHooks.h"

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

int NetlinkRouteMonitor::countChanges(std::span<const std::uint8_t> datagram) {
    int changes = 0;
    while (datagram.size() >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, datagram.data(), sizeof header); // the buffer need not be aligned
        // A length of 0 would keep the walk in place forever, and one beyond the remaining bytes
        // would read past the end.
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > datagram.size())
            break;
        const std::size_t payload = header.nlmsg_len - sizeof header;
        const std::uint8_t* body = datagram.data() + sizeof header;
        switch (header.nlmsg_type) {
        case RTM_NEWLINK:
        case RTM_DELLINK:
            changes += payload >= sizeof(ifinfomsg);
            break;
        case RTM_NEWADDR:
        case RTM_DELADDR:
            changes += payload >= sizeof(ifaddrmsg);
            break;
        case RTM_NEWROUTE:
        case RTM_DELROUTE:
            if (payload >= sizeof(rtmsg)) {
                rtmsg route;
                std::memcpy(&route, body, sizeof route);
                // A destination prefix of length 0 matches every address, which makes this a
                // default route.
                changes += route.rtm_dst_len == 0; // other routes do not decide whether anything is reachable
            }
            break;
        default:
            break;
        }
        // Messages start at multiples of 4: one of 30 bytes takes up 32. The last may come without
        // its padding, so the step is held to the bytes left, or subspan would run past the end.
        datagram = datagram.subspan(std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), datagram.size()));
    }
    return changes;
}

NetlinkRouteMonitor::NetlinkRouteMonitor(std::function<void()> onChange) : _onChange(std::move(onChange)) {
    _socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    _wake = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups =
        RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (_socket < 0 || _wake < 0 ||
        ::bind(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Log::warning("NetworkReachability: cannot watch the network for changes: %s", std::strerror(errno));
        return;
    }
    // Started last, as run uses both descriptors.
    _thread = std::thread([this] { run(); });
}

NetlinkRouteMonitor::~NetlinkRouteMonitor() {
    if (_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(_wake, &one, sizeof one);
        // The callback must not destroy the monitor, since the thread cannot join itself.
        _thread.join();
    }
    if (_socket >= 0)
        ::close(_socket);
    if (_wake >= 0)
        ::close(_wake);
}

void NetlinkRouteMonitor::run() {
    pthread_setname_np(pthread_self(), "Reachability");
    ThreadHooks::enter("Reachability");
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        pollfd fds[2] = {{_socket, POLLIN, 0}, {_wake, POLLIN, 0}};
        // No timeout: the thread sleeps until a message or the destructor's write arrives.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            Log::warning("NetworkReachability: stopped watching the network: %s", std::strerror(errno));
            return;
        }
        // Checked before the socket, so a pending stop wins over queued messages.
        if (fds[1].revents)
            return;
        // Everything queued now is one burst: one call for it.
        int changes = 0;
        // The socket is non-blocking, so the loop ends with EAGAIN once the queue is empty.
        for (;;) {
            const ssize_t got = ::recv(_socket, buffer.data(), buffer.size(), 0);
            if (got > 0) {
                changes += countChanges(std::span(buffer.data(), static_cast<std::size_t>(got)));
            } else if (got < 0 && errno == ENOBUFS) {
                ++changes; // messages were lost: something changed
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                Log::warning("NetworkReachability: stopped watching the network: %s", std::strerror(errno));
                return;
            } else {
                break;
            }
        }
        if (changes > 0 && _onChange)
            _onChange();
    }
}

} // namespace platform
