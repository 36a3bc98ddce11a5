// Feeds arbitrary datagrams to the reader of the kernel's route notices, as a NETLINK_ROUTE socket would
// deliver them: it must never read past the datagram, whatever lengths the headers claim, and can count at
// most one change per message header that fits.
#include "platform/core/NetlinkRouteMonitor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <linux/netlink.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that AddressSanitizer catches the first byte read beyond it.
    const std::vector<std::uint8_t> datagram(data, data + size);
    const int changes = platform::NetlinkRouteMonitor::countChanges(datagram);
    if (changes < 0 || static_cast<std::size_t>(changes) > size / sizeof(nlmsghdr))
        std::abort();
    return 0;
}
