/*
 * Wraps an item's dictionary form and an action number in one property-list value, and checks both
 * when reading it back. Reading leaves the attachment files alone; discard() removes them.
 */
#include "sharing/core/SHRStoredShare.h"

#include "platform/core/Log.h"

using platform::PropertyValue;

namespace {

constexpr const char* kItemKey = "kSHRStoredItem";
constexpr const char* kActionKey = "kSHRStoredAction";
constexpr int kLastAction = 3;

} // namespace

PropertyValue SHRStoredShare::value(const SHRItem* item, int action) {
    // A null item is stored as a null value, which read() refuses because it is not a dictionary.
    return PropertyValue::Dictionary{{kItemKey, item ? item->dictionaryRepresentation() : PropertyValue()},
                                     {kActionKey, action}};
}

std::optional<SHRStoredShare> SHRStoredShare::read(const PropertyValue& value) {
    const PropertyValue& action = value[kActionKey];
    // The action must be an integer from 0 to kLastAction, so 3 is accepted and 4 drops the whole
    // share. This check also makes the narrowing to int below lossless.
    if (!value.dictionary() || action.type() != PropertyValue::Type::Integer || action.toInteger() < 0 ||
        action.toInteger() > kLastAction || !value[kItemKey].dictionary()) {
        platform::Log::error("sharing: the stored share is of another shape; it is dropped");
        return std::nullopt;
    }
    SHRItem* item = SHRItem::itemFromDictionary(value[kItemKey]);
    if (!item)
        return std::nullopt;
    return SHRStoredShare{RefPtr<SHRItem>(item), static_cast<int>(action.toInteger())};
}

void SHRStoredShare::discard(const PropertyValue& value) {
    SHRItem::removeAttachmentsOf(value[kItemKey]);
}
