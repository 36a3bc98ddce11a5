// Any bytes as the stored share of the defaults store: a share of the right shape comes back with an action
// from 0 to 3, anything else gives nothing.
#include "sharing/core/SHRStoredShare.h"

#include "SharingFuzzSetUp.h"
#include "platform/core/AutoreleasePool.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    configureSharingForFuzzing();
    const std::optional<platform::PropertyValue> stored =
        platform::PropertyValue::fromPlist(std::span(data, size));
    if (!stored)
        return 0;
    AutoreleasePool pool;
    const std::optional<SHRStoredShare> share = SHRStoredShare::read(*stored);
    if (share && (!share->item || share->action < 0 || share->action > 3))
        std::abort();
    return 0;
}
