#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHRItem.h"

#include <optional>

// A share kept in the defaults store across a login that leaves the game: the item's dictionary form under
// "kSHRStoredItem" and what to do with it once logged in under "kSHRStoredAction".
struct SHRStoredShare {
    RefPtr<SHRItem> item;
    int action = 0;

    static platform::PropertyValue value(const SHRItem* item, int action);
    // Nothing (logged) for a value of another shape, or an action outside 0-3.
    static std::optional<SHRStoredShare> read(const platform::PropertyValue& value);
    // Removes the attachment files of a stored value that is being forgotten.
    static void discard(const platform::PropertyValue& value);
};
