// Any bytes as a stored share (the offline queue's and the resumed share's property lists): an item comes
// back with what could be read, its bookmarks never reach a file outside the attachment folder, and the
// item's own dictionary form always makes a property list again.
#include "sharing/core/SHRItem.h"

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
    SHRItem* item = SHRItem::itemFromDictionary(*stored);
    if (!item)
        return 0;
    (void)item->description();
    // No attachment is saved again: the image and data would leave files behind on every input.
    item->setImage(std::nullopt);
    item->setData(std::nullopt);
    if (!platform::PropertyValue(item->dictionaryRepresentation()).toBinaryPlist())
        std::abort();
    return 0;
}
