// Feeds arbitrary text to the route-table readers, as /proc/net/route and /proc/net/ipv6_route, and the
// reachability rule on top of them. Whatever they read, a default route names an interface that the text
// holds, and the flags are only ever the bits this machine can give.
#include "platform/core/NetworkReachability.h"
#include "platform/core/RouteTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <net/if.h>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first NUL, if any, splits the input into the IPv4 and the IPv6 table.
    const std::size_t split = std::min(text.find('\0'), text.size());
    const std::string_view route = text.substr(0, split);
    const std::string_view ipv6Route = text.substr(std::min(split + 1, text.size()));
    for (const auto& names : {platform::RouteTable::defaultInterfaces(route),
                              platform::RouteTable::defaultInterfacesIpv6(ipv6Route)})
        for (const std::string& name : names)
            if (name.empty() || name.size() >= IFNAMSIZ || text.find(name) == std::string_view::npos)
                std::abort();
    using platform::NetworkReachability;
    const NetworkReachability::InterfaceAddress interfaces[] = {
        {"eth0", IFF_UP | IFF_RUNNING, "192.0.2.2"},
        {"wwan0", IFF_UP | IFF_RUNNING, "10.1.2.3"},
        {"wlan0", IFF_UP | IFF_RUNNING, "169.254.1.1"},
    };
    const std::uint32_t flags =
        NetworkReachability::flagsFor({std::begin(interfaces), std::end(interfaces)}, route, ipv6Route);
    if (flags &
        ~(NetworkReachability::Reachable | NetworkReachability::IsDirect | NetworkReachability::IsWWAN))
        std::abort();
    return 0;
}
