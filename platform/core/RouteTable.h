#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Readers of the kernel's routing tables as /proc/net/route (IPv4) and /proc/net/ipv6_route (IPv6) print
// them: which interfaces hold a default route. Lines that do not parse are skipped, so a damaged or foreign
// table gives fewer routes, never a wrong one.
class RouteTable {
public:
    // Interfaces of the up routes to 0.0.0.0/0, in table order.
    static std::vector<std::string> defaultInterfaces(std::string_view routeText);
    // Interfaces of the up routes to ::/0 that deliver (the kernel's "unreachable" route on "lo" does not).
    static std::vector<std::string> defaultInterfacesIpv6(std::string_view ipv6RouteText);
};

} // namespace platform
