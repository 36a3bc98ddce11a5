// A crash file left by an earlier process, read before it is sent: a file marked sent by an older build is
// never taken for a body, and whatever the bytes, the outline holds no more keys than the map declares.
#include "betatest/BetaKitCrash.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bk_crash_outline outline = bk_read_crash_outline(std::span<const std::uint8_t>(data, size));
    const bool marked = size >= 5 && std::memcmp(data, "sent", 5) == 0;
    if (outline.markedSent != marked || (marked && outline.isMap))
        std::abort();
    if (outline.keys.size() > outline.pairs || (outline.whole && !outline.isMap))
        std::abort();
    return 0;
}
