// Any bytes as the offline queue file: a list comes back or nothing, each entry is judged by its shape, and
// the items of the well-shaped ones are read without reaching outside the attachment folder.
#include "sharing/core/SHR.h"

#include "SharingFuzzSetUp.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/PlistFile.h"
#include "sharing/core/SHRItem.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    configureSharingForFuzzing();
    const std::optional<platform::PropertyValue::Array> list =
        platform::PlistFile::parseArray(std::span(data, size), nullptr);
    if (!list)
        return 0;
    AutoreleasePool pool;
    for (const platform::PropertyValue& entry : *list)
        if (SHR::isOfflineQueueEntry(entry))
            (void)SHRItem::itemFromDictionary(entry["item"]);
    return 0;
}
