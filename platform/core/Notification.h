#pragma once

#include "platform/core/PropertyValue.h"

#include <string>

namespace platform {

// What an observer receives: the name, the object that posted it (an identity to filter on, never
// dereferenced by the centre) and a payload of plain values.
struct Notification {
    std::string name;
    const void* sender = nullptr;
    PropertyValue::Dictionary userInfo;
};

} // namespace platform
