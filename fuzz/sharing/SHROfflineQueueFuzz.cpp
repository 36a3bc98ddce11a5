// Any bytes as the offline queue file: a list comes back or nothing, each entry is judged by its shape, and
// the items of the well-shaped ones are read without reaching outside the attachment folder.
#include "sharing/SHR.h"

#include "platform/AutoreleasePool.h"
#include "platform/Log.h"
#include "platform/PlistFile.h"
#include "sharing/SHRConfiguration.h"
#include "sharing/SHRItem.h"
#include "sharing/SharingPUConfigurator.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool configured = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        SHRConfiguration::sharedInstanceWithConfigurator(RefPtr<SharingPUConfigurator>::make().get());
        return true;
    }();
    (void)configured;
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
